#pragma once

#include "platform/menu.hpp"
#include "platform/preferred_languages.hpp"

namespace tvl {

// One untitled top-level item whose submenu holds "Open Last Folder", the
// new-window command, a separator and the quit item. Each title is chosen
// when its item is made.
Menu makeMainMenu(const PreferredLanguages& languages);

}  // namespace tvl
