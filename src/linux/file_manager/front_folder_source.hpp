#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "linux/dbus/dbus_message.hpp"

namespace tvl {

// Where the front folder is read, depending on which program owns the file
// manager's name.
enum class FrontFolderSource {
    // The file manager's own OpenWindowsWithLocations.
    openWindowsProperty,
    // The object our extension module publishes inside a file manager that
    // lacks that property, on the file manager's own connection.
    extensionWindows,
    // KDE's activity manager: the front resource of any KDE program.
    activityManager,
};

// How one source is read, and how it tells of its changes.
struct FrontFolderSourceDescription {
    FrontFolderSource source;
    // Who answers, at what object, and the call that reads it.
    std::string_view busName;
    std::string_view path;
    std::string_view interface;
    std::string_view member;
    // The call's string arguments.
    std::array<std::string_view, 2> arguments;
    std::size_t argumentCount;
    // Whether it is the file manager itself that answers: its reply then comes
    // only from the owner of the file manager's name.
    bool answersAsFileManager;
    // Whether it announces every change of what it answers, and by which
    // signal on its object; when `announcerName` is given, only where the
    // same connection owns that name too (the one program known to).
    bool announcesChanges;
    std::string_view announcerName;
    std::string_view changeInterface;
    std::string_view changeMember;
    // The interface whose properties change, where the signal is
    // PropertiesChanged: its first argument.
    std::string_view changedInterface;
};

// Every source, in the order they are tried: the first whose owner does not
// answer that it has no such thing is the one read.
const std::array<FrontFolderSourceDescription, 3>& frontFolderSources();
const FrontFolderSourceDescription& describe(FrontFolderSource source);

// The call that reads `source`. Never auto-started: asking where the user is
// must not launch a program.
DbusMethodCall readCallFor(FrontFolderSource source);

// Whether an error reply says that the peer has no such object, interface,
// method or property: the next source is then tried. Any other error is a
// failure of this source.
bool saysNoSuchSource(std::string_view errorName);

// The match rule for the changes of `source` from `sender`, a unique name.
std::string changeMatchRule(FrontFolderSource source, std::string_view sender);

}  // namespace tvl
