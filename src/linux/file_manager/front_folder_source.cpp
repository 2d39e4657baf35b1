#include "linux/file_manager/front_folder_source.hpp"

#include <algorithm>
#include <string>

#include "linux/dbus/dbus_protocol.hpp"
#include "linux/file_manager/activity_manager_interface.hpp"
#include "linux/file_manager/extension_windows_interface.hpp"
#include "linux/file_manager/file_manager_interface.hpp"

namespace tvl {

namespace {

constexpr std::array<FrontFolderSourceDescription, 3> kSources{{
    {.source = FrontFolderSource::openWindowsProperty,
     .busName = kFileManagerName,
     .path = kFileManagerPath,
     .interface = kDbusPropertiesInterface,
     .member = "Get",
     .arguments = {kFileManagerInterface, kOpenWindowsProperty},
     .argumentCount = 2,
     .answersAsFileManager = true,
     .announcesChanges = true,
     .announcerName = "org.gnome.Nautilus",
     .changeInterface = kDbusPropertiesInterface,
     .changeMember = "PropertiesChanged",
     .changedInterface = kFileManagerInterface},
    {.source = FrontFolderSource::extensionWindows,
     .busName = kFileManagerName,
     .path = kExtensionWindowsPath,
     .interface = kDbusPropertiesInterface,
     .member = "GetAll",
     .arguments = {kExtensionWindowsInterface, {}},
     .argumentCount = 1,
     .answersAsFileManager = true,
     .announcesChanges = true,
     .announcerName = {},
     .changeInterface = kDbusPropertiesInterface,
     .changeMember = "PropertiesChanged",
     .changedInterface = kExtensionWindowsInterface},
    {.source = FrontFolderSource::activityManager,
     .busName = kActivityManagerName,
     .path = kActivityManagerResourcesPath,
     .interface = kActivityManagerResourcesInterface,
     .member = "focussedResourceURI",
     .arguments = {},
     .argumentCount = 0,
     .answersAsFileManager = false,
     .announcesChanges = true,
     .announcerName = {},
     .changeInterface = kActivityManagerResourcesInterface,
     .changeMember = "focusChanged",
     .changedInterface = {}},
}};

// What a peer answers for an object, interface, method or property it does
// not have: GDBus, Qt and the reference bus library differ in which they use.
constexpr std::array<std::string_view, 5> kNoSuchErrors{
    "org.freedesktop.DBus.Error.UnknownMethod",    "org.freedesktop.DBus.Error.UnknownObject",
    "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.UnknownProperty",
    "org.freedesktop.DBus.Error.InvalidArgs",
};

}  // namespace

const std::array<FrontFolderSourceDescription, 3>& frontFolderSources() { return kSources; }

const FrontFolderSourceDescription& describe(FrontFolderSource source) {
    return *std::ranges::find(kSources, source, &FrontFolderSourceDescription::source);
}

DbusMethodCall readCallFor(FrontFolderSource source) {
    const auto& description = describe(source);
    DbusMethodCall call{.destination = std::string{description.busName},
                        .path = std::string{description.path},
                        .interface = std::string{description.interface},
                        .member = std::string{description.member},
                        .arguments = {},
                        .noAutoStart = true};
    for (std::size_t index = 0; index < description.argumentCount; ++index) {
        call.arguments.emplace_back(description.arguments[index]);
    }
    return call;
}

bool saysNoSuchSource(std::string_view errorName) {
    return std::ranges::find(kNoSuchErrors, errorName) != kNoSuchErrors.end();
}

std::string changeMatchRule(FrontFolderSource source, std::string_view sender) {
    const auto& description = describe(source);
    std::string rule = "type='signal',sender='";
    rule.append(sender).append("',path='").append(description.path);
    rule.append("',interface='").append(description.changeInterface);
    rule.append("',member='").append(description.changeMember).append("'");
    if (!description.changedInterface.empty()) rule.append(",arg0='").append(description.changedInterface).append("'");
    return rule;
}

}  // namespace tvl
