// A bus address as DBUS_SESSION_BUS_ADDRESS may hold it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "linux/dbus/dbus_address.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address{reinterpret_cast<const char*>(data), size};
    const auto sockets = tvl::dbusSocketAddresses(address);
    // Each entry gives at most one socket, and none that names nothing.
    std::size_t entries = 1;
    for (const char letter : address) entries += letter == ';' ? 1 : 0;
    if (sockets.size() > entries) std::abort();
    for (const auto& socket : sockets) {
        if (socket.name.empty() || socket.name.size() > size) std::abort();
    }
    return 0;
}
