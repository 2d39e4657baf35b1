#pragma once

#include <string>
#include <vector>

#include "e2e/environment.hpp"

namespace tvl::e2e {

// The X windows `xdotool search` finds with `criteria` (such as
// {"--name", "^Title$"}) on the environment's display, one id a line. A
// search that did not finish (a window gone while xdotool walked the tree,
// or no answer in time on a busy machine) is made again; one that found
// nothing ends with status 1 and says nothing, and answers no window.
std::vector<std::string> windowsFound(const Environment& environment, const std::vector<std::string>& criteria);

// Those of them that the window manager manages (the root's
// _NET_CLIENT_LIST): a program's windows without its tooltips and other
// pop-ups, which a loaded machine leaves up long enough to be counted.
std::vector<std::string> managedWindowsFound(const Environment& environment, const std::vector<std::string>& criteria);

}  // namespace tvl::e2e
