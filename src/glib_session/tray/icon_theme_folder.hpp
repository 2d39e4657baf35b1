#pragma once

#include <string>

namespace tvl {

// The icon theme folder that holds the program's icon, beside the program at
// `program`: the build tree's "icons" in the program's own folder, else the
// installed tree's at `installedRelative` from that folder. Empty when
// neither holds it, so no host is sent looking in a folder without it.
std::string iconThemeFolder(const std::string& program, const std::string& installedRelative);

// The one for the running program, as it was built to be installed.
std::string runningProgramIconThemeFolder();

}  // namespace tvl
