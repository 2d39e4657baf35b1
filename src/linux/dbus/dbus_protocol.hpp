#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tvl {

// The D-Bus protocol's numbers and names that the client, its callers
// and their tests share.

// The codes of a message's header fields.
enum class DbusHeaderField : std::uint8_t {
    path = 1,
    interface = 2,
    member = 3,
    errorName = 4,
    replySerial = 5,
    destination = 6,
    sender = 7,
    signature = 8,
    unixFds = 9,
};

// The bus's own name, as destination and as sender, its object and interface.
inline constexpr const char* kDbusBusName = "org.freedesktop.DBus";
inline constexpr const char* kDbusBusPath = "/org/freedesktop/DBus";
inline constexpr const char* kDbusBusInterface = "org.freedesktop.DBus";
inline constexpr const char* kDbusPropertiesInterface = "org.freedesktop.DBus.Properties";

// The standard errors the program tells apart.
enum class DbusError {
    accessDenied,
    serviceUnknown,
    nameHasNoOwner,
    unknownMethod,
    unknownObject,
    unknownInterface,
    noReply,
    timedOut,
};

struct DbusErrorName {
    DbusError error;
    std::string_view name;
};

inline constexpr std::array<DbusErrorName, 8> kDbusErrorNames{{
    {DbusError::accessDenied, "org.freedesktop.DBus.Error.AccessDenied"},
    {DbusError::serviceUnknown, "org.freedesktop.DBus.Error.ServiceUnknown"},
    {DbusError::nameHasNoOwner, "org.freedesktop.DBus.Error.NameHasNoOwner"},
    {DbusError::unknownMethod, "org.freedesktop.DBus.Error.UnknownMethod"},
    {DbusError::unknownObject, "org.freedesktop.DBus.Error.UnknownObject"},
    {DbusError::unknownInterface, "org.freedesktop.DBus.Error.UnknownInterface"},
    {DbusError::noReply, "org.freedesktop.DBus.Error.NoReply"},
    {DbusError::timedOut, "org.freedesktop.DBus.Error.TimedOut"},
}};

// The prefix of the errors of a service that could not be started.
inline constexpr std::string_view kDbusSpawnErrorPrefix = "org.freedesktop.DBus.Error.Spawn.";

constexpr std::string_view dbusErrorName(DbusError error) {
    for (const auto& entry : kDbusErrorNames) {
        if (entry.error == error) return entry.name;
    }
    return {};
}

// Whether a reply to a call sent to a well-known name counts: GDBus and our
// own client match a reply by its serial alone, and any peer on the bus may
// send one with the right serial. Only the peer that owns the name (`owner`,
// asked of the bus) may answer, and the bus itself with an error, which it
// sends for a name with no owner or one that went away.
constexpr bool countsAsReply(std::string_view sender, std::string_view owner, bool isError) {
    return (!owner.empty() && sender == owner) || (isError && sender == kDbusBusName);
}

}  // namespace tvl
