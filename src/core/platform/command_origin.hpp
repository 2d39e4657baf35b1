#pragma once

namespace tvl {

// Where a menu command came from, as the platform delivered it.
enum class CommandOrigin {
    // Any peer on the session bus can send it: a tray, a dock, an action call.
    anyBusPeer,
    // Only the user can: the program's own menu, chosen with the pointer or its key.
    user,
};

}  // namespace tvl
