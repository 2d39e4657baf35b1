#include "linux/file_manager/focused_resource_reply.hpp"

#include "linux/dbus/dbus_reader.hpp"
#include "linux/file_manager/activity_manager_interface.hpp"

namespace tvl {

std::optional<std::string> focusedResourceFrom(const DbusMessage& message) {
    const bool isReply = message.is(DbusMessageType::methodReturn) && message.signature == "s";
    const bool isSignal = message.is(DbusMessageType::signal) && message.signature == "sss";
    if (!isReply && !isSignal) return std::nullopt;
    DbusReader reader{message.body, message.bigEndian};
    const auto uri = reader.string();
    if (!uri || uri->size() > kMaxFocusedResourceBytes) return std::nullopt;
    if (isSignal && !(reader.string() && reader.string() && reader.atEnd())) return std::nullopt;
    if (isReply && !reader.atEnd()) return std::nullopt;
    return std::string{*uri};
}

}  // namespace tvl
