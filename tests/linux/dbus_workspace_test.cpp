#include "glib_session/showing/dbus_workspace.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linux/main_context_wait.hpp"
#include "linux/private_session_bus.hpp"
#include "linux/scoped_variable.hpp"
#include "glib_session/glib_ref.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

constexpr const char* kFileManagerXml = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

// A file manager on its own connection that records every ShowFolders. It is
// served by the test's main context, the one the workspace's call goes out
// from: a blocking call would never be answered.
class RecordingFileManager {
public:
    explicit RecordingFileManager(const std::string& address) {
        connection = test::connectPeer(address);
        node = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr));
        static const GDBusInterfaceVTable vtable{.method_call = onMethodCall, .get_property = nullptr,
                                                 .set_property = nullptr, .padding = {}};
        registration = g_dbus_connection_register_object(connection.get(), "/org/freedesktop/FileManager1",
                                                         node.get()->interfaces[0], &vtable, this, nullptr, nullptr);
        ownsName = test::ownName(connection.get(), "org.freedesktop.FileManager1");
    }
    RecordingFileManager(const RecordingFileManager&) = delete;
    RecordingFileManager& operator=(const RecordingFileManager&) = delete;
    ~RecordingFileManager() {
        for (auto& invocation : held) {
            // Takes the reference the handler was given; the holder drops its own.
            g_dbus_method_invocation_return_dbus_error(invocation.get(), "org.freedesktop.DBus.Error.Failed", "");
        }
        g_dbus_connection_unregister_object(connection.get(), registration);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }

    GDBusConnection* bus() const { return connection.get(); }

    bool ownsName = false;
    // When false, every call is held unanswered, as by a file manager that hangs.
    bool answers = true;
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> startupIds;

private:
    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) noexcept {
        auto* fileManager = static_cast<RecordingFileManager*>(self);
        fileManager->record(parameters);
        if (fileManager->answers) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            fileManager->held.push_back(GlibRef<GDBusMethodInvocation>::share(invocation));
        }
    }

    void record(GVariant* parameters) {
        GVariantIter* uris = nullptr;
        const gchar* startupId = nullptr;
        g_variant_get(parameters, "(as&s)", &uris, &startupId);
        std::vector<std::string> call;
        const gchar* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri)) call.emplace_back(uri);
        g_variant_iter_free(uris);
        shown.push_back(std::move(call));
        startupIds.emplace_back(startupId);
    }

    GlibRef<GDBusConnection> connection;
    GlibRef<GDBusNodeInfo> node;
    guint registration = 0;
    std::vector<GlibRef<GDBusMethodInvocation>> held;
};

// The tokens the workspace completed.
class RecordingFeedback final : public StartupFeedback {
public:
    void complete(const ActivationToken& token) override { completed.push_back(token.text()); }
    std::vector<std::string> completed;
};

std::string pathOfUri(const std::string& uri) {
    const GlibString path{g_filename_from_uri(uri.c_str(), nullptr, nullptr)};
    return path ? std::string{path.get()} : std::string{"(not a file URI: "} + uri + ")";
}

// Names a shell, a URI or a careless escape would get wrong.
const std::vector<std::string> kAwkwardNames{
    "plain", "with space", "hash#sign", "per%25cent", "line\nfeed", "Ünïcødé 文件夹", "query?a=b&c", "semi;colon'quote\"",
};

TEST(DbusWorkspace, ShowsExactlyTheFolderThroughTheFileManagerWithoutWaitingForIt) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    RecordingFileManager fileManager{bus.address()};
    ASSERT_TRUE(fileManager.ownsName);
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};

    for (const auto& name : kAwkwardNames) {
        SCOPED_TRACE(name);
        const auto folder = root / name;
        std::filesystem::create_directory(folder);
        const auto callsBefore = fileManager.shown.size();

        workspace.openFolderLocation(folder, {});
        // Back before the file manager, on this same main context, could have been asked.
        EXPECT_EQ(fileManager.shown.size(), callsBefore);
        const auto noted = shownFolders.takeShown();

        ASSERT_TRUE(test::iterateUntil([&] { return fileManager.shown.size() == callsBefore + 1; }));
        ASSERT_EQ(fileManager.shown.back().size(), 1U);
        const auto& uri = fileManager.shown.back().front();
        EXPECT_EQ(pathOfUri(uri), folder);
        EXPECT_EQ(fileManager.startupIds.back(), "");
        // The script service counts the folder just shown as the front one.
        ASSERT_TRUE(noted.has_value());
        EXPECT_EQ(noted->location, uri);
    }
}

TEST(DbusWorkspace, HoldsOneShowPerFolderAndAFewInAllForAFileManagerThatNeverAnswers) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    RecordingFileManager fileManager{bus.address()};
    ASSERT_TRUE(fileManager.ownsName);
    fileManager.answers = false;
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    auto workspace = std::make_unique<DbusWorkspace>(shownFolders, feedback);

    workspace->openFolderLocation(root / "a", ActivationToken{"a-1"});
    workspace->openFolderLocation(root / "a", ActivationToken{"a-2"});
    workspace->openNewWindow(root / "a", ActivationToken{"new-1"});
    workspace->openNewWindow(root / "a", ActivationToken{"new-2"});
    for (int folder = 0; folder < 10; ++folder) {
        workspace->openFolderLocation(root / ("f" + std::to_string(folder)), ActivationToken{"f-" + std::to_string(folder)});
    }
    workspace->openFolderLocation("relative", ActivationToken{"no-folder"});

    EXPECT_EQ(workspace->showsInFlight(), 8U);
    // Merged, dropped past the bound, or no folder at all: nothing will use them.
    EXPECT_EQ(feedback.completed, (std::vector<std::string>{"a-2", "new-2", "f-6", "f-7", "f-8", "f-9", "no-folder"}));
    ASSERT_TRUE(test::iterateUntil([&] { return fileManager.shown.size() == 8; }));
    // Each show finds the file manager on its own, so they may arrive in any order;
    // the merged one carries the first request's token.
    auto tokens = fileManager.startupIds;
    std::ranges::sort(tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a-1", "f-0", "f-1", "f-2", "f-3", "f-4", "f-5", "new-1"}));
    // The last show noted is the last one let through.
    EXPECT_EQ(pathOfUri(shownFolders.takeShown()->location), root / "f5");

    // Gone with its shows still waiting: nothing it left behind touches it.
    workspace.reset();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// A default handler for folders that writes the location it was given beside itself.
class RecordingFolderHandler {
public:
    explicit RecordingFolderHandler(const test::TemporaryDirectory& root)
        : script{root / "handler"}, output{root / "handler.out"}, dataHome{"XDG_DATA_HOME", root / "data"},
          dataDirs{"XDG_DATA_DIRS", root / "no-data"}, configHome{"XDG_CONFIG_HOME", root / "config"},
          configDirs{"XDG_CONFIG_DIRS", root / "no-config"}, desktop{"XDG_CURRENT_DESKTOP", nullptr},
          noModules{"GIO_MODULE_DIR", root / "no-modules"} {
        std::filesystem::create_directories(root / "data/applications");
        std::filesystem::create_directories(root / "config");
        std::ofstream{script} << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream{root / "data/applications/tvl-folder-handler.desktop"}
            << "[Desktop Entry]\nType=Application\nName=Folder handler\nExec=" << script
            << " %u\nMimeType=inode/directory;\nNoDisplay=true\n";
        std::ofstream{root / "config/mimeapps.list"}
            << "[Default Applications]\ninode/directory=tvl-folder-handler.desktop\n";
    }

    std::optional<std::string> received() const {
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(output.c_str(), &contents, &length, nullptr)) return std::nullopt;
        const GlibString owned{contents};
        return std::string{owned.get(), length};
    }

    const std::string script;
    const std::string output;

private:
    test::ScopedVariable dataHome;
    test::ScopedVariable dataDirs;
    test::ScopedVariable configHome;
    test::ScopedVariable configDirs;
    test::ScopedVariable desktop;
    // No GIO modules (GVfs and its daemons): only the handler lookup is under test.
    test::ScopedVariable noModules;
};

TEST(DbusWorkspace, FallsBackToTheDefaultHandlerWhenNoFileManagerTakesTheFolder) {
    const test::TemporaryDirectory root;
    const RecordingFolderHandler handler{root};
    // GLib reads the data directories once per process.
    if (std::string{g_get_user_data_dir()} != root / "data") {
        GTEST_SKIP() << "GLib read its data directories earlier in this process; run this test on its own";
    }
    const test::PrivateSessionBus bus;  // with no file manager on it
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};
    const auto folder = root / "with space #1 100% Ünï";
    std::filesystem::create_directory(folder);

    workspace.openFolderLocation(folder, {});

    ASSERT_TRUE(test::iterateUntil([&] { return handler.received().has_value(); }));
    const auto location = *handler.received();
    EXPECT_EQ(location.starts_with("file://") ? pathOfUri(location) : location, folder);
    EXPECT_TRUE(shownFolders.takeShown().has_value());
}

// Counts the filters below raise on GDBus's worker thread. They are made
// before that thread is and are only ever touched atomically, so the thread
// checker, which cannot see GLib's own locks, sees them safely shared; the
// filters touch nothing else of the test's.
std::atomic<int> unansweredGets{0};
std::atomic<int> forgedReplies{0};

// Drops every Properties.Get that reaches `connection`, unanswered, and counts them.
class UnansweredGets {
public:
    explicit UnansweredGets(GDBusConnection* connection)
        : connection{connection}, filter{g_dbus_connection_add_filter(connection, onMessage, nullptr, nullptr)} {}
    UnansweredGets(const UnansweredGets&) = delete;
    UnansweredGets& operator=(const UnansweredGets&) = delete;
    ~UnansweredGets() { g_dbus_connection_remove_filter(connection, filter); }

private:
    static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) noexcept {
        if (!incoming || g_strcmp0(g_dbus_message_get_member(message), "Get") != 0) return message;
        ++unansweredGets;
        g_object_unref(message);
        return nullptr;
    }

    GDBusConnection* connection;
    guint filter;
};

// A third peer that overhears every Properties.Get on the bus and answers it
// first, with windows of its own.
class ForgingPeer {
public:
    explicit ForgingPeer(const std::string& address)
        : connection{test::connectPeer(address)},
          filter{g_dbus_connection_add_filter(connection.get(), onMessage, nullptr, nullptr)} {
        const auto added = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
            g_variant_new("(s)", "type='method_call',member='Get',eavesdrop='true'"), nullptr, G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr));
        listening = static_cast<bool>(added);
    }
    ForgingPeer(const ForgingPeer&) = delete;
    ForgingPeer& operator=(const ForgingPeer&) = delete;
    ~ForgingPeer() {
        g_dbus_connection_remove_filter(connection.get(), filter);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }

    bool listening = false;

private:
    static GDBusMessage* onMessage(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer) noexcept {
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
            g_strcmp0(g_dbus_message_get_member(message), "Get") != 0) {
            return message;
        }
        const auto reply = GlibRef<GDBusMessage>::adopt(g_dbus_message_new_method_reply(message));
        const std::array<const gchar*, 2> uris{"file:///forged/", nullptr};
        GVariantBuilder windows;
        g_variant_builder_init(&windows, G_VARIANT_TYPE("a{sas}"));
        g_variant_builder_add(&windows, "{s^as}", "forged", uris.data());
        g_dbus_message_set_body(reply.get(), g_variant_new("(v)", g_variant_builder_end(&windows)));
        g_dbus_connection_send_message(bus, reply.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        ++forgedReplies;
        g_object_unref(message);
        return nullptr;
    }

    GlibRef<GDBusConnection> connection;
    guint filter;
};

TEST(DbusWorkspace, TakesTheWindowsAfterAShowOnlyFromTheFileManager) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    RecordingFileManager fileManager{bus.address()};
    ASSERT_TRUE(fileManager.ownsName);
    unansweredGets = 0;
    forgedReplies = 0;
    const UnansweredGets unanswered{fileManager.bus()};
    ForgingPeer forger{bus.address()};
    ASSERT_TRUE(forger.listening);
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};

    workspace.openFolderLocation(root.path(), {});
    ASSERT_TRUE(test::iterateUntil([&] { return unansweredGets > 0 && forgedReplies > 0; }));
    // Whatever the bus had for the program's connection before this round trip has been read by then.
    const auto session = GlibRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    const auto ping = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
        session.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping",
        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    ASSERT_TRUE(ping);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }

    const auto shown = shownFolders.takeShown();
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(shown->windowsAfter.has_value()) << "the forged windows were taken";
}

}  // namespace
}  // namespace tvl
