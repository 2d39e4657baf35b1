#include "tovelin_windows_object.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/main_context_wait.hpp"
#include "linux/private_session_bus.hpp"
#include "glib_session/glib_ref.hpp"

namespace {

using tvl::GlibRef;
using tvl::GlibString;

// Runs what is due on the main context now, without waiting: signals already
// received are handed out.
void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {}
}

int windows[2];

struct Presented {
    gpointer window;
    std::string token;  // "(none)" when the object gave none
};

void recordPresent(gpointer window, const char* token, gpointer user_data) {
    static_cast<std::vector<Presented>*>(user_data)->push_back({window, token != nullptr ? token : "(none)"});
}

void recordSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                  gpointer user_data) {
    static_cast<std::vector<std::string>*>(user_data)->push_back(GlibString{g_variant_print(parameters, FALSE)}.get());
}

// The extension's object on its own connection, and a client on another that
// may own the listener's name and records the object's PropertiesChanged.
class WindowsObjectTest : public ::testing::Test {
protected:
    WindowsObjectTest()
        : host{tvl::test::connectPeer(bus.address())}, client{tvl::test::connectPeer(bus.address())},
          table{tovelin_window_table_new()}, object{tovelin_windows_object_new(table, recordPresent, &presented)} {
        subscription = g_dbus_connection_signal_subscribe(client.get(), nullptr, "org.freedesktop.DBus.Properties",
                                                          "PropertiesChanged", TOVELIN_WINDOWS_OBJECT_PATH, nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, recordSignal, &signals, nullptr);
    }
    ~WindowsObjectTest() override {
        g_dbus_connection_signal_unsubscribe(client.get(), subscription);
        tovelin_windows_object_free(object);
        tovelin_window_table_free(table);
    }

    std::string unique() { return g_dbus_connection_get_unique_name(host.get()); }

    // A call from the client and its answer, as text, the host's main context
    // running meanwhile; any signal sent before the answer has arrived by then.
    std::string call(const char* interface, const char* method, GVariant* arguments) {
        struct Answer {
            bool done = false;
            std::string text;
        } answer;
        g_dbus_connection_call(
            client.get(), unique().c_str(), TOVELIN_WINDOWS_OBJECT_PATH, interface, method, arguments, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer user_data) {
                auto* reached = static_cast<Answer*>(user_data);
                GError* error = nullptr;
                const auto reply =
                    GlibRef<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
                if (reply) {
                    reached->text = GlibString{g_variant_print(reply.get(), FALSE)}.get();
                } else {
                    reached->text = std::string{"error "} + GlibString{g_dbus_error_get_remote_error(error)}.get();
                    g_error_free(error);
                }
                reached->done = true;
            },
            &answer);
        EXPECT_TRUE(tvl::test::iterateUntil([&] { return answer.done; }));
        return answer.text;
    }
    void listen() {
        ASSERT_TRUE(tvl::test::ownName(client.get(), TOVELIN_WINDOWS_LISTENER_NAME));
        ASSERT_TRUE(tvl::test::iterateUntil([&] { return tovelin_windows_object_is_heard(object) != FALSE; }));
    }

    tvl::test::PrivateSessionBus bus;
    GlibRef<GDBusConnection> host;
    GlibRef<GDBusConnection> client;
    TovelinWindowTable* table;
    std::vector<Presented> presented;
    TovelinWindowsObject* object;
    std::vector<std::string> signals;
    guint subscription = 0;
};

TEST_F(WindowsObjectTest, AnnouncesAllChangesUntilTheNextIdleInOneSignalWithTheirValues) {
    ASSERT_TRUE(tovelin_windows_object_export(object, host.get()));
    EXPECT_FALSE(tovelin_windows_object_export(object, host.get()));
    listen();

    tovelin_windows_object_changed(object, tovelin_window_table_set_location(table, &windows[0], nullptr, "file:///a"));
    tovelin_windows_object_changed(object, tovelin_window_table_set_location(table, &windows[0], nullptr, "file:///b"));
    tovelin_windows_object_changed(object, tovelin_window_table_set_active(table, &windows[0], TRUE));
    const std::string expected =
        "('io.github.tovelin.Tovelin.FileManagerWindows1', {'OpenWindowsWithLocations': "
        "<{'/io/github/tovelin/Tovelin/FileManagerWindows/window/1': ['file:///b']}>, 'FrontWindow': "
        "<'/io/github/tovelin/Tovelin/FileManagerWindows/window/1'>}, [])";
    ASSERT_TRUE(tvl::test::iterateUntil([&] { return !signals.empty(); }));
    EXPECT_EQ(call("org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", TOVELIN_WINDOWS_INTERFACE)),
              "({'OpenWindowsWithLocations': <{'/io/github/tovelin/Tovelin/FileManagerWindows/window/1': "
              "['file:///b']}>, 'FrontWindow': <'/io/github/tovelin/Tovelin/FileManagerWindows/window/1'>},)");
    // The answer came after any further signal would have.
    drain();
    EXPECT_EQ(signals, std::vector<std::string>{expected});

    // Only what changed.
    tovelin_windows_object_changed(object, tovelin_window_table_remove(table, &windows[0]));
    ASSERT_TRUE(tvl::test::iterateUntil([&] { return signals.size() == 2; }));
    EXPECT_EQ(signals.back(),
              "('io.github.tovelin.Tovelin.FileManagerWindows1', {'OpenWindowsWithLocations': <@a{sas} {}>, "
              "'FrontWindow': <''>}, [])");
}

TEST_F(WindowsObjectTest, StaysSilentWhileNobodyOwnsTheListenersName) {
    ASSERT_TRUE(tovelin_windows_object_export(object, host.get()));
    tovelin_windows_object_changed(object, tovelin_window_table_set_location(table, &windows[0], nullptr, "file:///a"));
    // The table is kept all the same.
    EXPECT_EQ(
        call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", TOVELIN_WINDOWS_INTERFACE, "FrontWindow")),
        "(<''>,)");
    EXPECT_EQ(call("org.freedesktop.DBus.Properties", "Get",
                   g_variant_new("(ss)", TOVELIN_WINDOWS_INTERFACE, "OpenWindowsWithLocations")),
              "(<{'/io/github/tovelin/Tovelin/FileManagerWindows/window/1': ['file:///a']}>,)");
    drain();
    EXPECT_EQ(signals, std::vector<std::string>{});
}

TEST_F(WindowsObjectTest, PresentsTheWindowShowingTheFolderWithACheckedToken) {
    ASSERT_TRUE(tovelin_windows_object_export(object, host.get()));
    tovelin_window_table_set_location(table, &windows[0], nullptr, "file:///a");
    tovelin_window_table_set_location(table, &windows[1], nullptr, "file:///b");
    struct Case {
        const char* name;
        const char* uri;
        std::string token;
        const char* answer;
        std::string presentedToken;  // empty: nothing presented
    };
    const std::vector<Case> cases{
        {"with a token", "file:///a", "host_TIME1234", "(true,)", "host_TIME1234"},
        {"without one", "file:///b", "", "(true,)", "(none)"},
        {"a token with a space", "file:///a", "a b", "(true,)", "(none)"},
        {"a token with a control character", "file:///a", "a\tb", "(true,)", "(none)"},
        {"a token too long", "file:///a", std::string(TOVELIN_WINDOWS_MAX_TOKEN_BYTES + 1, 't'), "(true,)", "(none)"},
        {"the longest token", "file:///a", std::string(TOVELIN_WINDOWS_MAX_TOKEN_BYTES, 't'), "(true,)",
         std::string(TOVELIN_WINDOWS_MAX_TOKEN_BYTES, 't')},
        {"a folder no window shows", "file:///c", "t", "(false,)", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        presented.clear();
        EXPECT_EQ(call(TOVELIN_WINDOWS_INTERFACE, "PresentFolder", g_variant_new("(ss)", row.uri, row.token.c_str())),
                  row.answer);
        if (row.presentedToken.empty()) {
            EXPECT_TRUE(presented.empty());
        } else {
            ASSERT_EQ(presented.size(), 1U);
            EXPECT_EQ(presented[0].window, row.uri == std::string{"file:///a"} ? &windows[0] : &windows[1]);
            EXPECT_EQ(presented[0].token, row.presentedToken);
        }
    }
    presented.clear();
    EXPECT_EQ(call(TOVELIN_WINDOWS_INTERFACE, "PresentFolder", g_variant_new("(su)", "file:///a", 1U)),
              "error org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(call(TOVELIN_WINDOWS_INTERFACE, "PresentFolder", g_variant_new("(s)", "file:///a")),
              "error org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(call("org.freedesktop.DBus.Properties", "Set",
                   g_variant_new("(ssv)", TOVELIN_WINDOWS_INTERFACE, "FrontWindow", g_variant_new_string("x"))),
              "error org.freedesktop.DBus.Error.InvalidArgs");
}

}  // namespace
