#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// Where a bus listens: a socket's path, or a name in the abstract namespace.
struct DbusSocketAddress {
    std::string name;
    bool abstract = false;

    friend bool operator==(const DbusSocketAddress&, const DbusSocketAddress&) = default;
};

// The Unix-socket entries of a D-Bus address ("unix:path=..." or
// "unix:abstract=...", alternatives separated by ";"), in the order given,
// values percent-decoded. Entries of other transports, malformed ones and
// ones a client cannot connect to are left out; keys such as "guid" are
// ignored.
std::vector<DbusSocketAddress> dbusSocketAddresses(std::string_view address);

// The session bus as GLib finds it: the address in DBUS_SESSION_BUS_ADDRESS
// when that is set, however unusable; else $XDG_RUNTIME_DIR/bus when that is
// a socket of this user's in a directory of this user's that no one else may
// write to. Never a bus started on demand. Either text may be
// null, for an unset variable.
std::vector<DbusSocketAddress> sessionBusAddresses(const char* busAddressVariable, const char* runtimeDirectory);

}  // namespace tvl
