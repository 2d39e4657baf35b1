// A peer that takes the file manager's application name once the file
// manager gives it up, while the file manager keeps its own: the folder and
// the token still go to the file manager, never to it.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "e2e/tovelin_fixture.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kFakeApplicationName = "io.github.tovelin.FakeFiles";

// Counts on GDBus's worker thread: made before it, touched only atomically.
std::atomic<int> squattedCalls{0};

// Takes the name once it is free, and counts every call that reaches it.
class Squatter {
public:
    explicit Squatter(const std::string& address)
        : connection{GlibRef<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
              address.c_str(),
              static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr))} {
        if (!connection) return;
        filter = g_dbus_connection_add_filter(connection.get(), onMessage, nullptr, nullptr);
        // Queued: it gets the name the moment the file manager lets it go.
        const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", kFakeApplicationName, 0U), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr));
        queued = static_cast<bool>(reply);
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;
    ~Squatter() {
        if (!connection) return;
        g_dbus_connection_remove_filter(connection.get(), filter);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }

    std::string uniqueName() const { return connection ? g_dbus_connection_get_unique_name(connection.get()) : ""; }

    bool queued = false;

private:
    static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) noexcept {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) ++squattedCalls;
        return message;
    }

    GlibRef<GDBusConnection> connection;
    guint filter = 0;
};

class ApplicationNameSquatter : public TovelinFixture {};

TEST_F(ApplicationNameSquatter, NeverReceivesTheFolderOrTheToken) {
    squattedCalls = 0;
    const auto first = folder("first");
    remember(first);
    auto& tovelin = start();
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();
    ASSERT_TRUE(waitFor([&] { return fake.process().standardOutput().find("Open ") != std::string::npos; }, 10s));

    Squatter squatter{bus.address()};
    ASSERT_TRUE(squatter.queued);
    // The file manager gives up its application name at the next call it takes; the squatter has it then.
    fake.control(fake.controlText() + "application released\n");
    ASSERT_TRUE(waitFor([&] { return client.nameOwner(kFakeApplicationName) == squatter.uniqueName(); }, 10s))
        << "the fake did not give up " << kFakeApplicationName;

    ASSERT_TRUE(client.activateAction("open-last"));
    ASSERT_TRUE(waitForShown(2)) << tovelin.standardError();
    EXPECT_EQ(shownFolders().back(), first);
    const auto& said = fake.process().standardOutput();
    EXPECT_NE(said.find("Open ", said.find("Open ") + 1), std::string::npos) << said;
    EXPECT_EQ(squattedCalls.load(), 0);
}

}  // namespace
}  // namespace tvl::e2e
