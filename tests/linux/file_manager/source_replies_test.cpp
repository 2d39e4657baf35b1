// The replies and signals of the sources other than the file manager's own
// window list, written by GLib as a peer on the bus would send them.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linux/dbus/dbus_message.hpp"
#include "linux/file_manager/focused_resource_reply.hpp"
#include "linux/file_manager/source_change.hpp"
#include "linux/file_manager/window_properties.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {
namespace {

// `body` in a method return (or, with `signal`, a signal), in the byte order
// asked, as our reader parses it off the wire.
DbusMessage sent(GVariant* body, bool bigEndian = false, bool signal = false) {
    // A reply takes its reply serial and destination from a call, so one is made and numbered
    // first. It is never sent, and the signal case does not use it.
    const auto call = GlibRef<GDBusMessage>::adopt(
        g_dbus_message_new_method_call(":1.9", "/SLC", "org.kde.ActivityManager.SLC", "focussedResourceURI"));
    g_dbus_message_set_serial(call.get(), 3);
    auto message = GlibRef<GDBusMessage>::adopt(
        signal ? g_dbus_message_new_signal("/SLC", "org.kde.ActivityManager.SLC", "focusChanged")
               : g_dbus_message_new_method_reply(call.get()));
    // GLib numbers a message when a connection sends it. Nothing sends this one, so the serial is
    // set by hand; zero is not a valid serial in D-Bus.
    g_dbus_message_set_serial(message.get(), 9);
    // This also sets the signature header from the body's type, and takes over a floating body, so
    // callers pass a freshly built value and free nothing.
    g_dbus_message_set_body(message.get(), body);
    // The order has to be chosen before the blob is made, since that is when the numbers are
    // written out.
    g_dbus_message_set_byte_order(
        message.get(), bigEndian ? G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN : G_DBUS_MESSAGE_BYTE_ORDER_LITTLE_ENDIAN);
    gsize size = 0;
    // The blob is binary and may hold zero bytes, so its length comes from `size`. GlibString
    // serves here only to free it.
    const GlibString blob{
        reinterpret_cast<gchar*>(g_dbus_message_to_blob(message.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr))};
    auto parsed = parseDbusMessage({blob.get(), size});
    EXPECT_TRUE(parsed.has_value());
    // ASSERT macros cannot be used in a function that returns a value, so a failed parse is
    // recorded above and the test goes on with an empty message.
    return parsed.value_or(DbusMessage{});
}

// A signal as `sender` sent it.
DbusMessage signalFrom(const char* sender, const char* path, const char* interface, const char* member,
                       GVariant* body) {
    const auto message = GlibRef<GDBusMessage>::adopt(g_dbus_message_new_signal(path, interface, member));
    g_dbus_message_set_serial(message.get(), 5);
    // On a real bus the daemon fills in the sender. Here it is set by hand, because
    // sourceChangeIn() is given the owner's name and refuses signals from another connection.
    g_dbus_message_set_sender(message.get(), sender);
    g_dbus_message_set_body(message.get(), body);
    gsize size = 0;
    const GlibString blob{
        reinterpret_cast<gchar*>(g_dbus_message_to_blob(message.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr))};
    auto parsed = parseDbusMessage({blob.get(), size});
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(DbusMessage{});
}

// Returns a floating value that the container it is put into takes over. Entries keep the vector's
// order, which the tests rely on when they compare whole lists.
GVariant* windowsValue(const std::vector<FileManagerWindow>& windows) {
    GVariantBuilder builder;
    // Naming the type up front lets an empty list still end as a{sas}; without it GLib could not
    // tell the type of an array with no elements.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sas}"));
    for (const auto& window : windows) {
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& uri : window.locations) g_variant_builder_add(&uris, "s", uri.c_str());
        g_variant_builder_add(&builder, "{sas}", window.id.c_str(), &uris);
    }
    return g_variant_builder_end(&builder);
}

// GetAll's answer: a{sv} with these entries, in this order.
GVariant* properties(const std::vector<std::pair<const char*, GVariant*>>& entries) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    // The format wraps each value in a variant and takes over its floating reference, so a value
    // can be used in one entry only.
    for (const auto& [name, value] : entries) g_variant_builder_add(&builder, "{sv}", name, value);
    // A D-Bus body is a tuple of arguments, hence the parentheses around the single dictionary.
    return g_variant_new("(a{sv})", &builder);
}

// The ids run against alphabetical order and one window has two locations, so a reader that sorted
// the windows or kept only one location would not compare equal.
const std::vector<FileManagerWindow> kWindows{{"/w/2", {"file:///b", "trash:///"}}, {"/w/1", {"file:///a"}}};

TEST(WindowProperties, ReadsTheExtensionsWindowsAndFrontWindowInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The front window comes before the list, with an unknown property between them. To reach
        // the windows the reader must step over a nested value of a type it has no use for, with
        // the right alignment in both byte orders. The null there stands for an empty a{sv}.
        const auto reply = sent(properties({{"FrontWindow", g_variant_new_string("/w/1")},
                                            {"Other", g_variant_new("(ua{sv})", 7u, nullptr)},
                                            {"OpenWindowsWithLocations", windowsValue(kWindows)}}),
                                bigEndian);
        EXPECT_EQ(windowPropertiesFromGetAllReply(reply), (WindowProperties{kWindows, "/w/1"}));
    }
}

TEST(WindowProperties, TakesNoReplyWithoutItsWindowsOrWithAKeyTooLong) {
    struct Row {
        const char* name;
        DbusMessage reply;
        std::optional<WindowProperties> expected;
    };
    // The window list is required and the front window is optional: a front window of the wrong
    // type reads as absent, while a list of the wrong type voids the reply. An empty list is still
    // an answer, unlike nullopt. A front window key of 513 bytes voids everything, although the
    // windows beside it are whole.
    const Row rows[] = {
        {"no front window", sent(properties({{"OpenWindowsWithLocations", windowsValue(kWindows)}})),
         WindowProperties{kWindows, std::nullopt}},
        {"a front window of another type",
         sent(properties({{"OpenWindowsWithLocations", windowsValue({})}, {"FrontWindow", g_variant_new_uint32(1)}})),
         WindowProperties{std::vector<FileManagerWindow>{}, std::nullopt}},
        {"no windows", sent(properties({{"FrontWindow", g_variant_new_string("/w/1")}})), std::nullopt},
        {"windows of another type", sent(properties({{"OpenWindowsWithLocations", g_variant_new_string("/w/1")}})),
         std::nullopt},
        {"a key past the bound",
         sent(properties({{"OpenWindowsWithLocations", windowsValue(kWindows)},
                          {"FrontWindow", g_variant_new_string(std::string(513, 'w').c_str())}})),
         std::nullopt},
        {"Get's answer instead", sent(g_variant_new("(v)", windowsValue(kWindows))), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(windowPropertiesFromGetAllReply(row.reply), row.expected);
    }
}

TEST(FocusedResource, ReadsTheURIFromTheReplyAndTheSignalAndNothingElse) {
    struct Row {
        const char* name;
        DbusMessage message;
        std::optional<std::string> expected;
    };
    // The longest text taken: 4096 bytes come back whole, and 4097 give no value instead of a
    // shortened one.
    const std::string longest(4096, 'a');
    // The kind of message decides which arguments are expected: one string in a reply, three in
    // the signal, with the URI first. The same single string that is read from a reply is
    // therefore refused in a signal. An empty string is kept as an answer, apart from nullopt.
    const Row rows[] = {
        {"a reply", sent(g_variant_new("(s)", "file:///home/u"), true), "file:///home/u"},
        {"nothing in front", sent(g_variant_new("(s)", "")), ""},
        {"the signal", sent(g_variant_new("(sss)", "file:///a", "inode/directory", "a"), false, true), "file:///a"},
        {"the longest", sent(g_variant_new("(s)", longest.c_str())), longest},
        {"longer", sent(g_variant_new("(s)", (longest + "a").c_str())), std::nullopt},
        {"a signal with one argument", sent(g_variant_new("(s)", "file:///a"), false, true), std::nullopt},
        {"a reply of another type", sent(g_variant_new("(u)", 1u)), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(focusedResourceFrom(row.message), row.expected);
    }
}

// Builds the three arguments of PropertiesChanged: the interface, the properties sent with their
// new value, and the names of those that changed without one.
GVariant* propertiesChanged(const char* interface, const std::vector<std::pair<const char*, GVariant*>>& changed,
                            std::vector<const char*> invalidated = {}) {
    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : changed) g_variant_builder_add(&values, "{sv}", name, value);
    // `^as` reads a null-terminated array of strings. The vector is the function's own copy, so
    // adding the terminator does not touch the caller's, and with no names given the null alone
    // makes an empty array.
    invalidated.push_back(nullptr);
    return g_variant_new("(sa{sv}^as)", interface, &values, invalidated.data());
}

TEST(SourceChange, TakesOnlyTheSourcesOwnChangesFromItsSenderWithTheirValueWhenWhole) {
    using enum SourceChange::Kind;
    constexpr const char* kOwner = ":1.9";
    constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
    constexpr const char* kFiles = "/org/freedesktop/FileManager1";
    constexpr const char* kExtension = "/io/github/tovelin/Tovelin/FileManagerWindows";
    constexpr const char* kExtensionInterface = "io.github.tovelin.Tovelin.FileManagerWindows1";
    // Makes a new value on each call, because the message that receives one takes over its
    // floating reference and a shared value would not outlive the first row.
    const auto windows = [] { return windowsValue(kWindows); };
    struct Row {
        const char* name;
        FrontFolderSource source;
        DbusMessage signal;
        SourceChange::Kind expected;
    };
    // `none` means that the signal says nothing about this source; `withoutValue` means that
    // something changed but has to be read. The first row is the pattern, and the rows from
    // another connection, object or interface each change one part of it and give none. A list of
    // the wrong type still counts as news. The extension's value is whole only with its windows,
    // so a front window alone gives withoutValue, and so does the activity manager's signal,
    // although it carries a URI.
    const Row rows[] = {
        {"the window list with its value", FrontFolderSource::openWindowsProperty,
         signalFrom(kOwner, kFiles, kProperties, "PropertiesChanged",
                    propertiesChanged("org.freedesktop.FileManager1", {{"OpenWindowsWithLocations", windows()}})),
         withValue},
        {"the window list invalidated", FrontFolderSource::openWindowsProperty,
         signalFrom(kOwner, kFiles, kProperties, "PropertiesChanged",
                    propertiesChanged("org.freedesktop.FileManager1", {}, {"OpenWindowsWithLocations"})),
         withoutValue},
        {"from another connection", FrontFolderSource::openWindowsProperty,
         signalFrom(":1.10", kFiles, kProperties, "PropertiesChanged",
                    propertiesChanged("org.freedesktop.FileManager1", {{"OpenWindowsWithLocations", windows()}})),
         none},
        {"for another object", FrontFolderSource::openWindowsProperty,
         signalFrom(kOwner, "/org/freedesktop/FileManager1/other", kProperties, "PropertiesChanged",
                    propertiesChanged("org.freedesktop.FileManager1", {{"OpenWindowsWithLocations", windows()}})),
         none},
        {"for another interface", FrontFolderSource::openWindowsProperty,
         signalFrom(kOwner, kFiles, kProperties, "PropertiesChanged",
                    propertiesChanged("org.example.Other", {{"OpenWindowsWithLocations", windows()}})),
         none},
        {"a window list of another type", FrontFolderSource::openWindowsProperty,
         signalFrom(kOwner, kFiles, kProperties, "PropertiesChanged",
                    propertiesChanged("org.freedesktop.FileManager1",
                                      {{"OpenWindowsWithLocations", g_variant_new_string("/w/1")}})),
         withoutValue},
        {"the extension's windows and front window", FrontFolderSource::extensionWindows,
         signalFrom(kOwner, kExtension, kProperties, "PropertiesChanged",
                    propertiesChanged(kExtensionInterface, {{"OpenWindowsWithLocations", windows()},
                                                            {"FrontWindow", g_variant_new_string("/w/1")}})),
         withValue},
        {"the extension's front window alone", FrontFolderSource::extensionWindows,
         signalFrom(kOwner, kExtension, kProperties, "PropertiesChanged",
                    propertiesChanged(kExtensionInterface, {{"FrontWindow", g_variant_new_string("/w/1")}})),
         withoutValue},
        {"the activity manager's focus", FrontFolderSource::activityManager,
         signalFrom(kOwner, "/SLC", "org.kde.ActivityManager.SLC", "focusChanged",
                    g_variant_new("(sss)", "file:///a", "inode/directory", "a")),
         withoutValue},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto change = sourceChangeIn(row.signal, row.source, kOwner);
        EXPECT_EQ(change.kind, row.expected);
        // A value is present exactly when the kind says so, so a caller that goes by the kind
        // finds one.
        EXPECT_EQ(change.value.has_value(), row.expected == withValue);
        if (change.value) {
            EXPECT_EQ(change.value->windows, kWindows);
        }
    }
}

}  // namespace
}  // namespace tvl
