/*
 * Decodes the file manager's window list from D-Bus bytes, giving up the whole list at the first
 * thing that does not fit. openWindowsFromReply() checks the message and the variant's signature,
 * then leaves the value to openWindowsAt(). Both the outer and the inner arrays take their end
 * from arrayEnd() and must finish exactly there.
 */
#include "linux/file_manager/open_windows_reply.hpp"

#include <string>

#include "linux/dbus/dbus_reader.hpp"
#include "linux/file_manager/front_folder_source.hpp"

namespace tvl {

DbusMethodCall openWindowsQuery() { return readCallFor(FrontFolderSource::openWindowsProperty); }

namespace {

// An array's u32 byte length and its element padding; the end it declares,
// when that lies inside the body.
std::optional<std::size_t> arrayEnd(DbusReader& reader, std::size_t elementAlignment, std::size_t bodySize) {
    const auto length = reader.uint32();
    // The length does not count the padding before the first element, so the reader aligns first.
    // With a body of 40 bytes and position 8 after padding, a length of 32 gives end 40, and 33 is
    // refused.
    if (!length || !reader.align(elementAlignment) || *length > bodySize - reader.position()) return std::nullopt;
    return reader.position() + *length;
}

}  // namespace

std::optional<std::vector<FileManagerWindow>> openWindowsAt(DbusReader& reader, std::size_t bodySize) {
    const auto windowsEnd = arrayEnd(reader, 8, bodySize);
    if (!windowsEnd) return std::nullopt;
    std::vector<FileManagerWindow> windows;
    std::size_t locations = 0;
    while (reader.position() < *windowsEnd) {
        if (windows.size() == kMaxOpenWindows) return std::nullopt;
        const auto id = reader.align(8) ? reader.string() : std::nullopt;
        if (!id) return std::nullopt;
        FileManagerWindow window{.id = std::string{*id}, .locations = {}};
        const auto locationsEnd = arrayEnd(reader, 4, bodySize);
        if (!locationsEnd) return std::nullopt;
        while (reader.position() < *locationsEnd) {
            const auto uri = reader.string();
            // `locations` counts across all windows, so the bound is on the whole list and not on
            // each window.
            if (!uri || ++locations > kMaxOpenLocations) return std::nullopt;
            window.locations.emplace_back(*uri);
        }
        // A string may run past the end its array declared; the loop then stops beyond that end,
        // and the list is refused.
        if (reader.position() != *locationsEnd) return std::nullopt;
        windows.push_back(std::move(window));
    }
    if (reader.position() != *windowsEnd) return std::nullopt;
    return windows;
}

std::optional<std::vector<FileManagerWindow>> openWindowsFromReply(const DbusMessage& reply) {
    if (!reply.is(DbusMessageType::methodReturn) || reply.signature != "v") return std::nullopt;
    DbusReader reader{reply.body, reply.bigEndian};
    if (reader.signature() != "a{sas}") return std::nullopt;
    auto windows = openWindowsAt(reader, reply.body.size());
    if (!windows || !reader.atEnd()) return std::nullopt;
    return windows;
}

}  // namespace tvl
