/*
 * Reads a D-Bus property dictionary into the window list and front window key, stepping over other
 * entries by their signature. windowPropertiesAt() accepts a dictionary with neither property;
 * windowPropertiesFromGetAllReply() adds the demand for a window list and for nothing after the
 * dictionary.
 */
#include "linux/file_manager/window_properties.hpp"

#include <string_view>

#include "linux/file_manager/extension_windows_interface.hpp"
#include "linux/file_manager/file_manager_interface.hpp"
#include "linux/file_manager/open_windows_reply.hpp"

namespace tvl {

std::optional<WindowProperties> windowPropertiesAt(DbusReader& reader, std::size_t bodySize) {
    const auto length = reader.uint32();
    if (!length || !reader.align(8) || *length > bodySize - reader.position()) return std::nullopt;
    const std::size_t end = reader.position() + *length;
    WindowProperties found;
    while (reader.position() < end) {
        const auto name = reader.align(8) ? reader.string() : std::nullopt;
        const auto type = name ? reader.signature() : std::nullopt;
        if (!type) return std::nullopt;
        // Name and type must both match; a known name with another type is skipped like any other
        // entry.
        if (*name == kOpenWindowsProperty && *type == "a{sas}") {
            found.windows = openWindowsAt(reader, bodySize);
            if (!found.windows) return std::nullopt;
        } else if (*name == kExtensionFrontWindowProperty && *type == "s") {
            const auto key = reader.string();
            if (!key || key->size() > kMaxFrontWindowKeyBytes) return std::nullopt;
            found.frontWindow = std::string{*key};
        } else {
            // A variant holds exactly one complete type. For "ss" the first type has length 1 but
            // the signature has size 2, so the dictionary is refused.
            const auto typeLength = singleCompleteTypeLength(*type);
            if (!typeLength || *typeLength != type->size() || !reader.skip(*type)) return std::nullopt;
        }
    }
    // Values are bounded by the body, not by `end`, so one that overran the dictionary is caught
    // here.
    if (reader.position() != end) return std::nullopt;
    return found;
}

std::optional<WindowProperties> windowPropertiesFromGetAllReply(const DbusMessage& reply) {
    if (!reply.is(DbusMessageType::methodReturn) || reply.signature != "a{sv}") return std::nullopt;
    DbusReader reader{reply.body, reply.bigEndian};
    auto found = windowPropertiesAt(reader, reply.body.size());
    if (!found || !reader.atEnd() || !found->windows) return std::nullopt;
    return found;
}

}  // namespace tvl
