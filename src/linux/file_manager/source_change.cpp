#include "linux/file_manager/source_change.hpp"

#include "linux/dbus/dbus_reader.hpp"
#include "linux/file_manager/file_manager_interface.hpp"

namespace tvl {

namespace {

// PropertiesChanged's arguments after the interface: the changed values
// (a{sv}) and the names of those changed without their values (as).
SourceChange propertiesChange(const DbusMessage& signal, FrontFolderSource source, std::string_view changedInterface) {
    constexpr SourceChange kWithoutValue{.kind = SourceChange::Kind::withoutValue, .value = std::nullopt};
    if (signal.signature != "sa{sv}as") return kWithoutValue;
    DbusReader reader{signal.body, signal.bigEndian};
    const auto interface = reader.string();
    if (!interface || *interface != changedInterface) return {};
    auto changed = windowPropertiesAt(reader, signal.body.size());
    if (!changed) return kWithoutValue;
    const bool whole = changed->windows && (source != FrontFolderSource::extensionWindows || changed->frontWindow);
    if (whole) return {.kind = SourceChange::Kind::withValue, .value = std::move(changed)};
    // Anything else changed or invalidated may be ours: asked once.
    return kWithoutValue;
}

}  // namespace

SourceChange sourceChangeIn(const DbusMessage& signal, FrontFolderSource source, std::string_view sender) {
    const auto& description = describe(source);
    if (!signal.is(DbusMessageType::signal) || sender.empty() || signal.sender != sender ||
        signal.path != description.path || signal.interface != description.changeInterface ||
        signal.member != description.changeMember) {
        return {};
    }
    if (!description.changedInterface.empty()) return propertiesChange(signal, source, description.changedInterface);
    // The activity manager's focus: its checks need the bus and the X server, so it is asked.
    return {.kind = SourceChange::Kind::withoutValue, .value = std::nullopt};
}

}  // namespace tvl
