#pragma once

#include <memory>
#include <string>
#include <vector>

#include "linux/file_manager/shown_folders.hpp"
#include "linux/session/session.hpp"

namespace tvl {

struct SessionLoad {
    std::unique_ptr<Session> session;
    // When there is no session: each path tried and the loader's reason, one line each.
    std::vector<std::string> failures;
};

// Loads the GLib session module. It is looked for beside the program, then in
// the library folder of the tree the program sits in, then where the build
// was configured to install it, so an installed tree works wherever it is put.
SessionLoad loadGlibSession(const std::vector<std::string>& arguments, ShownFolders& shown);

// Where the build put the module: a library folder relative to the install
// prefix, and the absolute path it was configured to install to.
struct SessionModulePlaces {
    std::string relativeLibraryFolder;
    std::string configuredPath;
};

// Where the module is looked for, first to last, for a program at `program`
// (its absolute path, symbolic links resolved; empty when unknown); no path twice.
std::vector<std::string> sessionModuleCandidates(const std::string& program, const SessionModulePlaces& places);

}  // namespace tvl
