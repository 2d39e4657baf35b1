#pragma once

#include <memory>
#include <string>
#include <vector>

#include "linux/file_manager/shown_folders.hpp"
#include "linux/session/session.hpp"
#include "linux/session/session_module_abi.h"

namespace tvl {

// The session the module offers, behind the program's own interfaces: every
// call becomes one of the module's plain C calls and every callback one of
// ours, so nothing of C++ crosses between the two.
std::unique_ptr<Session> openModuleSession(TvlOpenSession& open, const std::vector<std::string>& arguments,
                                           ShownFolders& shown);

}  // namespace tvl
