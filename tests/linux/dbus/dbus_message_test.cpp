#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "linux/dbus/wire_bytes.hpp"
#include "linux/dbus/dbus_message.hpp"
#include "linux/dbus/dbus_names.hpp"
#include "linux/file_manager/open_windows_reply.hpp"

namespace tvl {
namespace {

using test::WireBytes;

// A reply to serial 7 from serial 9: a variant holding
// {"/w/2": ["file:///b", "sftp://host/c"], "/w/1": []}. Every padding byte is
// written out; the offsets are those from the message's start.
std::string windowListReply(bool bigEndian) {
    WireBytes message{bigEndian};
    message.byte(bigEndian ? 'B' : 'l').byte(2).byte(0).byte(1);
    message.uint32(88).uint32(9).uint32(15);
    message.byte(5).signature("u").uint32(7);       // 16: REPLY_SERIAL
    message.byte(8).signature("g").signature("v");  // 24: SIGNATURE, ends at 31
    message.zeros(1);                               // 31: the body starts at 32
    message.signature("a{sas}");                    // 32: the variant's type
    message.uint32(72);                             // 40: the array's byte length
    message.zeros(4);                               // 44: its elements start at 48
    message.string("/w/2");                         // 48: the first entry's key
    message.zeros(3).uint32(34);                    // 60: its locations' byte length
    message.string("file:///b");                    // 64
    message.zeros(2).string("sftp://host/c");       // 80: ends at 98
    message.zeros(6).string("/w/1");                // 104: the second entry, ends at 113
    message.zeros(3).uint32(0);                     // 116: no locations, ends at 120
    EXPECT_EQ(message.size(), 120u);
    return message.str();
}

const std::vector<FileManagerWindow> kWindowsInReply = {
    {.id = "/w/2", .locations = {"file:///b", "sftp://host/c"}},
    {.id = "/w/1", .locations = {}},
};

TEST(DbusMessage, WritesAMethodCallByteForByte) {
    WireBytes expected;
    expected.byte('l').byte(1).byte(0x2).byte(1).uint32(65).uint32(7).uint32(144);
    expected.byte(1).signature("o").string("/org/freedesktop/FileManager1").zeros(2);  // 16
    expected.byte(2).signature("s").string("org.freedesktop.DBus.Properties");         // 56
    expected.byte(3).signature("s").string("Get").zeros(4);                            // 96
    expected.byte(6).signature("s").string("org.freedesktop.FileManager1").zeros(3);   // 112
    expected.byte(8).signature("g").signature("ss");                                   // 152, ends at 160
    expected.string("org.freedesktop.FileManager1").zeros(3).string("OpenWindowsWithLocations");
    const std::string written = marshalMethodCall(openWindowsQuery(), 7);
    EXPECT_EQ(written, expected.str());

    // GLib, reading it on its own terms, sees the same call.
    GError* error = nullptr;
    GDBusMessage* parsed = g_dbus_message_new_from_blob(reinterpret_cast<guchar*>(const_cast<char*>(written.data())),
                                                        written.size(), G_DBUS_CAPABILITY_FLAGS_NONE, &error);
    ASSERT_NE(parsed, nullptr) << error->message;
    EXPECT_STREQ(g_dbus_message_get_member(parsed), "Get");
    EXPECT_EQ(g_dbus_message_get_flags(parsed), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
    const gchar* interface = nullptr;
    const gchar* property = nullptr;
    g_variant_get(g_dbus_message_get_body(parsed), "(&s&s)", &interface, &property);
    EXPECT_STREQ(property, "OpenWindowsWithLocations");
    g_object_unref(parsed);
}

TEST(DbusMessage, ReadsAWindowListInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string bytes = windowListReply(bigEndian);
        ASSERT_EQ(dbusMessageLength(bytes), bytes.size());
        const auto message = parseDbusMessage(bytes);
        ASSERT_TRUE(message.has_value());
        EXPECT_TRUE(message->is(DbusMessageType::methodReturn));
        EXPECT_EQ(message->serial, 9u);
        EXPECT_EQ(message->replySerial, 7u);
        EXPECT_EQ(openWindowsFromReply(*message), kWindowsInReply);
    }
}

TEST(DbusMessage, ReadsAnErrorAndPassesOverHeaderFieldsItDoesNotKnow) {
    WireBytes body;
    body.string("No such property");
    const std::string bytes = test::wireMessage(
        true, 3, 4,
        {{.code = test::kErrorNameField, .type = 's', .text = "org.freedesktop.DBus.Error.InvalidArgs"},
         {.code = test::kReplySerialField, .type = 'u', .text = "", .number = 2},
         {.code = 42, .type = 'o', .text = "/a/field/added/later"},
         {.code = test::kSignatureField, .type = 'g', .text = "s"}},
        body.str());
    const auto message = parseDbusMessage(bytes);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->is(DbusMessageType::error));
    EXPECT_EQ(message->errorName, "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(message->replySerial, 2u);
    EXPECT_EQ(openWindowsFromReply(*message), std::nullopt);
}

// A signal from `sender`, with its own path, interface and member, and any
// fields added after them.
std::string signalWith(std::vector<test::WireField> fields) {
    std::vector<test::WireField> all = {
        {.code = test::kPathField, .type = 'o', .text = "/org/freedesktop/DBus"},
        {.code = test::kInterfaceField, .type = 's', .text = "org.freedesktop.DBus"},
        {.code = test::kMemberField, .type = 's', .text = "NameOwnerChanged"},
        {.code = test::kSenderField, .type = 's', .text = "org.freedesktop.DBus"},
    };
    all.insert(all.end(), fields.begin(), fields.end());
    return test::wireMessage(false, 4, 5, all, "");
}

TEST(DbusMessage, RefusesARepeatedHeaderFieldOrANameTheProtocolDoesNotAllow) {
    struct Row {
        const char* name;
        std::vector<test::WireField> fields;
    };
    const Row rows[] = {
        {"a second sender", {{.code = test::kSenderField, .type = 's', .text = ":1.66"}}},
        {"a second member", {{.code = test::kMemberField, .type = 's', .text = "Other"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseDbusMessage(signalWith(row.fields)), std::nullopt);
    }
    EXPECT_TRUE(parseDbusMessage(signalWith({})).has_value());

    struct Name {
        const char* text;
        bool valid;
    };
    const Name paths[] = {{"/", true},    {"/a/b_2/C", true}, {"", false},     {"a", false},
                          {"/a/", false}, {"//a", false},     {"/a-b", false}, {"/a.b", false}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.text);
        EXPECT_EQ(isValidDbusObjectPath(path.text), path.valid);
    }
    const Name interfaces[] = {{"org.freedesktop.DBus", true},
                               {"a._b2", true},
                               {"org", false},
                               {"org.", false},
                               {".org.x", false},
                               {"org.2x", false},
                               {"org.a-b", false},
                               {"org..x", false}};
    for (const auto& interface : interfaces) {
        SCOPED_TRACE(interface.text);
        EXPECT_EQ(isValidDbusInterfaceName(interface.text), interface.valid);
    }
    const Name members[] = {{"Get", true}, {"_x2", true}, {"", false}, {"2x", false}, {"a.b", false}, {"a-b", false}};
    for (const auto& member : members) {
        SCOPED_TRACE(member.text);
        EXPECT_EQ(isValidDbusMemberName(member.text), member.valid);
    }
    const Name busNames[] = {{":1.42", true},   {":1.2-3", true}, {"org.gnome.Nautilus", true},
                             {"a-b.c", true},   {":1", false},    {"org", false},
                             {"org.2x", false}, {":1..2", false}, {"", false}};
    for (const auto& busName : busNames) {
        SCOPED_TRACE(busName.text);
        EXPECT_EQ(isValidDbusBusName(busName.text), busName.valid);
    }
    EXPECT_FALSE(isValidDbusInterfaceName(std::string(128, 'a') + "." + std::string(127, 'b')));

    std::string badSender = signalWith({});
    const auto at = badSender.find("org.freedesktop.DBus", badSender.find("NameOwnerChanged"));
    ASSERT_NE(at, std::string::npos);
    badSender[at + 3] = '/';
    EXPECT_EQ(parseDbusMessage(badSender), std::nullopt);
}

TEST(DbusMessage, RefusesEveryTruncationOfAReply) {
    const std::string bytes = windowListReply(false);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(parseDbusMessage(std::string_view{bytes}.substr(0, length)).has_value());
    }
}

TEST(DbusMessage, RefusesMalformedReplies) {
    struct Row {
        const char* name;
        std::size_t offset;
        char value;
        // Where the damage shows: the message itself, or only its window list.
        bool messageRefused;
    };
    const Row rows[] = {
        {"no byte order", 0, 'x', true},
        {"another protocol version", 3, 2, true},
        {"no message type", 1, 0, true},
        {"serial 0", 8, 0, true},
        {"a body longer than 1 MiB", 7, 1, true},
        {"header fields past their length", 12, 14, true},
        {"the reply serial's type not u", 18, 's', true},
        {"padding before the body not zero", 31, 1, true},
        {"a signature without its NUL", 30, 'x', true},
        {"a body type other than v", 29, 's', false},
        {"the variant's type not a{sas}", 33, 's', false},
        {"padding inside the array not zero", 45, 1, false},
        {"a string without its NUL", 56, 'x', false},
        {"a NUL inside a string", 70, 0, false},
        {"an array longer than the body", 41, 1, false},
        {"the locations overrunning their entry", 60, 35, false},
        {"a location running past the locations", 60, 29, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = windowListReply(false);
        bytes[row.offset] = row.value;
        const auto message = parseDbusMessage(bytes);
        EXPECT_EQ(message.has_value(), !row.messageRefused);
        if (message) {
            EXPECT_EQ(openWindowsFromReply(*message), std::nullopt);
        }
    }
}

// A reply to serial 7, made and laid out by GLib, listing `windows` windows
// with `locationsEach` locations each (short texts: the parser takes them as given).
std::string replyListing(std::size_t windows, std::size_t locationsEach) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a{sas}"));
    for (std::size_t window = 0; window < windows; ++window) {
        GVariantBuilder locations;
        g_variant_builder_init(&locations, G_VARIANT_TYPE("as"));
        for (std::size_t location = 0; location < locationsEach; ++location) {
            g_variant_builder_add(&locations, "s", std::to_string(location).c_str());
        }
        g_variant_builder_add(&list, "{sas}", ("/w/" + std::to_string(window)).c_str(), &locations);
    }
    GDBusMessage* call = g_dbus_message_new_method_call(":1.9", "/", "org.freedesktop.DBus.Properties", "Get");
    g_dbus_message_set_serial(call, 7);
    GDBusMessage* reply = g_dbus_message_new_method_reply(call);
    g_dbus_message_set_serial(reply, 9);
    g_dbus_message_set_body(reply, g_variant_new("(v)", g_variant_builder_end(&list)));
    gsize size = 0;
    guchar* blob = g_dbus_message_to_blob(reply, &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
    std::string bytes{reinterpret_cast<const char*>(blob), size};
    g_free(blob);
    g_object_unref(reply);
    g_object_unref(call);
    return bytes;
}

TEST(DbusMessage, RefusesAWindowListLongerThanAnyoneKeepsOpen) {
    struct Row {
        const char* name;
        std::size_t windows;
        std::size_t locationsEach;
        bool read;
    };
    const Row rows[] = {
        {"as many windows and locations as allowed", kMaxOpenWindows, kMaxOpenLocations / kMaxOpenWindows, true},
        {"one window more", kMaxOpenWindows + 1, 0, false},
        {"one location more, in one window", 1, kMaxOpenLocations + 1, false},
        {"one location more, in all", 2, kMaxOpenLocations / 2 + 1, false},
        // What once cost each tracking pass 14 s of CPU.
        {"80,000 locations", 100, 800, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto message = parseDbusMessage(replyListing(row.windows, row.locationsEach));
        ASSERT_TRUE(message.has_value());
        const auto windows = openWindowsFromReply(*message);
        EXPECT_EQ(windows.has_value(), row.read);
        if (windows) {
            EXPECT_EQ(windows->size(), row.windows);
            EXPECT_EQ(windows->back().locations.size(), row.locationsEach);
        }
    }
}

TEST(DbusMessage, RefusesAWindowListWithBytesAfterIt) {
    WireBytes body;
    body.signature("a{sas}").uint32(0).zeros(4).string("extra");
    const auto message =
        parseDbusMessage(test::wireMessage(false, 2, 3,
                                           {{.code = test::kReplySerialField, .type = 'u', .text = "", .number = 1},
                                            {.code = test::kSignatureField, .type = 'g', .text = "v"}},
                                           body.str()));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(openWindowsFromReply(*message), std::nullopt);
}

}  // namespace
}  // namespace tvl
