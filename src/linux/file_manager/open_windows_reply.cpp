#include "linux/file_manager/open_windows_reply.hpp"

#include <string>

#include "linux/dbus/dbus_reader.hpp"

namespace tvl {

DbusMethodCall openWindowsQuery() {
    return {.destination = kFileManagerName,
            .path = kFileManagerPath,
            .interface = kDbusPropertiesInterface,
            .member = "Get",
            .arguments = {kFileManagerInterface, kOpenWindowsProperty},
            .noAutoStart = true};
}

namespace {

// An array's u32 byte length and its element padding; the end it declares,
// when that lies inside the body.
std::optional<std::size_t> arrayEnd(DbusReader& reader, std::size_t elementAlignment, std::size_t bodySize) {
    const auto length = reader.uint32();
    if (!length || !reader.align(elementAlignment) || *length > bodySize - reader.position()) return std::nullopt;
    return reader.position() + *length;
}

}  // namespace

std::optional<std::vector<FileManagerWindow>> openWindowsFromReply(const DbusMessage& reply) {
    if (!reply.is(DbusMessageType::methodReturn) || reply.signature != "v") return std::nullopt;
    DbusReader reader{reply.body, reply.bigEndian};
    if (reader.signature() != "a{sas}") return std::nullopt;

    const auto windowsEnd = arrayEnd(reader, 8, reply.body.size());
    if (!windowsEnd) return std::nullopt;
    std::vector<FileManagerWindow> windows;
    std::size_t locations = 0;
    while (reader.position() < *windowsEnd) {
        if (windows.size() == kMaxOpenWindows) return std::nullopt;
        const auto id = reader.align(8) ? reader.string() : std::nullopt;
        if (!id) return std::nullopt;
        FileManagerWindow window{.id = std::string{*id}, .locations = {}};
        const auto locationsEnd = arrayEnd(reader, 4, reply.body.size());
        if (!locationsEnd) return std::nullopt;
        while (reader.position() < *locationsEnd) {
            const auto uri = reader.string();
            if (!uri || ++locations > kMaxOpenLocations) return std::nullopt;
            window.locations.emplace_back(*uri);
        }
        if (reader.position() != *locationsEnd) return std::nullopt;
        windows.push_back(std::move(window));
    }
    if (reader.position() != *windowsEnd || !reader.atEnd()) return std::nullopt;
    return windows;
}

}  // namespace tvl
