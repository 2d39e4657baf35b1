/*
 * Drives the workspace's folder shows on a private session bus, against peers that the tests play:
 * a file manager that records its calls and replies as told, and in some cases another peer that
 * takes a name or forges an answer. A request returns before the file manager is asked, and the
 * calls proceed only while a test iterates the main context, which the peers share. So the pattern
 * is to set up replies, make a request, iterate until a condition holds, and then compare recorded
 * calls, completed tokens and the noted folder. The bus comes first in each case, since both the
 * peers and the workspace connect to it.
 */
#include "glib_session/showing/dbus_workspace.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "linux/main_context_wait.hpp"
#include "linux/private_session_bus.hpp"
#include "linux/file_manager_peer.hpp"
#include "linux/program_connection_watch.hpp"
#include "linux/recording_folder_handler.hpp"
#include "linux/scoped_variable.hpp"
#include "glib_session/glib_ref.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

using namespace std::chrono_literals;

// The tokens the workspace completed.
class RecordingFeedback final : public StartupFeedback {
public:
    void complete(const ActivationToken& token) override { completed.push_back(token.text()); }
    // Kept in completion order, so a test can compare the whole list and also notice a token
    // completed twice.
    std::vector<std::string> completed;
};

// Picks out the ShowFolders calls in the order they were recorded. The result is a copy, so a test
// can index it while the peer goes on recording, but it has to call again to see newer ones.
std::vector<test::FileManagerPeer::Call> shownCalls(const test::FileManagerPeer& fileManager) {
    std::vector<test::FileManagerPeer::Call> shown;
    std::ranges::copy_if(fileManager.calls, std::back_inserter(shown),
                         [](const auto& call) { return call.method == "ShowFolders"; });
    return shown;
}

// Decodes rather than compares URIs, so a test doesn't depend on which characters were escaped. A
// string that is no file URI comes back inside a message that matches no expected path and shows
// up in the failure.
std::string pathOfUri(const std::string& uri) {
    const GlibString path{g_filename_from_uri(uri.c_str(), nullptr, nullptr)};
    return path ? std::string{path.get()} : std::string{"(not a file URI: "} + uri + ")";
}

// Names a shell, a URI or a careless escape would get wrong.
const std::vector<std::string> kAwkwardNames{
    "plain",      "with space",     "hash#sign",   "per%25cent",
    "line\nfeed", "Ünïcødé 文件夹", "query?a=b&c", "semi;colon'quote\"",
};

// Each name gets a folder of its own on one long-lived workspace. The note is taken before the
// context runs and the call is checked after, which separates what happens at the request from
// what happens later.
TEST(DbusWorkspace, ShowsExactlyTheFolderThroughTheFileManagerWithoutWaitingForIt) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    test::FileManagerPeer fileManager{bus.address(), {}};
    ASSERT_TRUE(fileManager.ownsName);
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};

    for (const auto& name : kAwkwardNames) {
        SCOPED_TRACE(name);
        const auto folder = root / name;
        std::filesystem::create_directory(folder);
        // The peer's record grows over the whole loop, so each name is measured from the count
        // before it.
        const auto shownBefore = shownCalls(fileManager).size();

        workspace.openFolderLocation(folder, {});
        // Back before the file manager, on this same main context, could have been asked.
        EXPECT_EQ(shownCalls(fileManager).size(), shownBefore);
        // Taken before any iteration: the folder has to be noted by the request itself, not when
        // the file manager answers.
        const auto noted = shownFolders.takeShown();

        ASSERT_TRUE(test::iterateUntil([&] { return shownCalls(fileManager).size() == shownBefore + 1; }));
        const auto call = shownCalls(fileManager).back();
        EXPECT_EQ(pathOfUri(call.uri), folder);
        EXPECT_EQ(call.token, "");
        // The script service counts the folder just shown as the front one.
        ASSERT_TRUE(noted.has_value());
        // Compares the raw strings, unlike the path check above: the noted location must have the
        // same escaping as the URI that was sent.
        EXPECT_EQ(noted->location, call.uri);
    }
}

// Fills the workspace with shows that stay pending, then checks three things in turn: which
// requests were let through, that the time-out frees their places, and that the workspace can be
// destroyed with a show outstanding.
TEST(DbusWorkspace, HoldsOneShowPerFolderAndAFewInAllForAFileManagerThatNeverAnswers) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    test::FileManagerPeer fileManager{bus.address(), {}};
    ASSERT_TRUE(fileManager.ownsName);
    fileManager.replies["ShowFolders"] = test::Reply::holds;
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    // On the heap so that the test can destroy it while the peer, the bus and the objects it
    // refers to are still alive.
    auto workspace = std::make_unique<DbusWorkspace>(shownFolders, feedback);

    workspace->openFolderLocation(root / "a", ActivationToken{"a-1"});
    workspace->openFolderLocation(root / "a", ActivationToken{"a-2"});
    // A new window for the same folder is not merged with the pending show of it. The two kinds
    // are held apart, and each merges only with its own repeat.
    workspace->openNewWindow(root / "a", ActivationToken{"new-1"});
    workspace->openNewWindow(root / "a", ActivationToken{"new-2"});
    // The folder show and the new window already hold two places, so f0 to f5 bring the count to
    // eight and f6 to f9 are turned away.
    for (int folder = 0; folder < 10; ++folder) {
        workspace->openFolderLocation(root / ("f" + std::to_string(folder)),
                                      ActivationToken{"f-" + std::to_string(folder)});
    }
    workspace->openFolderLocation("relative", ActivationToken{"no-folder"});

    // Checked without iterating, so shows count from the moment they are requested, before their
    // calls are sent.
    EXPECT_EQ(workspace->showsInFlight(), 8U);
    // Merged, dropped past the bound, or no folder at all: nothing will use them.
    EXPECT_EQ(feedback.completed, (std::vector<std::string>{"a-2", "new-2", "f-6", "f-7", "f-8", "f-9", "no-folder"}));
    ASSERT_TRUE(test::iterateUntil([&] { return shownCalls(fileManager).size() == 8; }));
    // Each show finds the file manager on its own, so they may arrive in any order;
    // the merged one carries the first request's token.
    std::vector<std::string> tokens;
    for (const auto& call : shownCalls(fileManager)) tokens.push_back(call.token);
    std::ranges::sort(tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a-1", "f-0", "f-1", "f-2", "f-3", "f-4", "f-5", "new-1"}));
    // The last show noted is the last one let through.
    EXPECT_EQ(pathOfUri(shownFolders.takeShown()->location), root / "f5");

    // Each call is bounded by its time-out of a few seconds (a file manager this
    // late may still show the folder, so nothing else is tried), and frees its place.
    ASSERT_TRUE(test::iterateUntil([&] { return workspace->showsInFlight() == 0; }, 20s));
    // The same seven as before the time-out: none of the eight tokens that were sent is completed
    // when its call expires.
    EXPECT_EQ(feedback.completed.size(), 7U) << "a late file manager may still use its token";
    // Still one call for each show let through, so an expired call was not followed by a second
    // attempt.
    EXPECT_EQ(shownCalls(fileManager).size(), 8U);

    // Accepted now that the places are free, and destroyed on the next line before the context has
    // run once for it.
    workspace->openFolderLocation(root / "later", ActivationToken{"later"});
    workspace.reset();
    // Gone with its shows still waiting: nothing it left behind touches it.
    while (g_main_context_iteration(nullptr, FALSE)) {}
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
    // The filter gets no user data, since all it needs is the message and a global counter.
    explicit UnansweredGets(GDBusConnection* connection)
        : connection{connection}, filter{g_dbus_connection_add_filter(connection, onMessage, nullptr, nullptr)} {}
    // A copy would hold the same filter id and remove it a second time.
    UnansweredGets(const UnansweredGets&) = delete;
    UnansweredGets& operator=(const UnansweredGets&) = delete;
    // GDBus may still be running the filter on its worker thread when the removal returns. The
    // filter uses no member of this object, so it does not matter that the object is gone by then.
    ~UnansweredGets() { g_dbus_connection_remove_filter(connection, filter); }

private:
    // A GDBus filter owns the message it is handed: it either returns it to pass it on, or
    // releases it and returns null to drop it. No exception may leave it, as its caller is C code.
    static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) noexcept {
        // Replies have no member name, and g_strcmp0 accepts the null, so they pass through like
        // any other message.
        if (!incoming || g_strcmp0(g_dbus_message_get_member(message), "Get") != 0) return message;
        ++unansweredGets;
        g_object_unref(message);
        return nullptr;
    }

    // Borrowed, without a reference of its own: the peer that owns the connection must outlive
    // this object, so it is declared after that peer.
    GDBusConnection* connection;
    guint filter;
};

// A third peer that overhears every Properties.Get on the bus and answers it
// first, with windows of its own.
class ForgingPeer {
public:
    // The filter is in place before the match rule is added, so the first overheard call already
    // meets it.
    explicit ForgingPeer(const std::string& address)
        : connection{test::connectPeer(address)}, filter{g_dbus_connection_add_filter(connection.get(), onMessage,
                                                                                      nullptr, nullptr)} {
        // A match rule with eavesdrop asks the bus for copies of calls addressed to others. The
        // call is synchronous, so the rule is in force once the constructor returns; a refusal or
        // a time-out yields null and leaves `listening` false.
        const auto added = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
            g_variant_new("(s)", "type='method_call',member='Get',eavesdrop='true'"), nullptr, G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr));
        listening = static_cast<bool>(added);
    }
    ForgingPeer(const ForgingPeer&) = delete;
    ForgingPeer& operator=(const ForgingPeer&) = delete;
    // Stops the filter first, then closes the connection and waits for that, so the peer doesn't
    // linger on the bus after the test.
    ~ForgingPeer() {
        g_dbus_connection_remove_filter(connection.get(), filter);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }

    bool listening = false;

private:
    static GDBusMessage* onMessage(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer) noexcept {
        // The type is checked as well as the name, because a signal may also carry a member called
        // Get and cannot be replied to.
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
            g_strcmp0(g_dbus_message_get_member(message), "Get") != 0) {
            return message;
        }
        // The reply copies the call's serial and is addressed to its sender, so it matches the
        // pending request. What still tells it apart is the sender name, which the bus fills in
        // with this peer's own.
        const auto reply = GlibRef<GDBusMessage>::adopt(g_dbus_message_new_method_reply(message));
        // The ^as format below reads strings up to a null pointer, so the array has to end with
        // one.
        const std::array<const gchar*, 2> uris{"file:///forged/", nullptr};
        GVariantBuilder windows;
        g_variant_builder_init(&windows, G_VARIANT_TYPE("a{sas}"));
        g_variant_builder_add(&windows, "{s^as}", "forged", uris.data());
        // Properties.Get returns its value wrapped in a variant, hence the (v) around the
        // dictionary. The body takes over the floating value, so nothing is left to release here.
        g_dbus_message_set_body(reply.get(), g_variant_new("(v)", g_variant_builder_end(&windows)));
        g_dbus_connection_send_message(bus, reply.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        ++forgedReplies;
        g_object_unref(message);
        return nullptr;
    }

    // Declared before `filter`, whose initialiser uses it: members are initialised in the order of
    // declaration.
    GlibRef<GDBusConnection> connection;
    guint filter;
};

// The genuine answer is withheld and a forged one is sent in its place, so any windows noted at
// the end could only be the forged ones.
TEST(DbusWorkspace, TakesTheWindowsAfterAShowOnlyFromTheFileManager) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    test::FileManagerPeer fileManager{bus.address(), {}};
    ASSERT_TRUE(fileManager.ownsName);
    // The counters are global and outlive a test run, so without the reset a repeated run would
    // end its wait below at once.
    unansweredGets = 0;
    forgedReplies = 0;
    // Sits on the file manager's own connection, so its Get is swallowed before the peer could
    // answer it.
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
    // The bus delivers messages to a connection in order, so the answer to this ping comes behind
    // anything already queued there. The loop after it then runs the callbacks those messages
    // scheduled.
    const auto ping = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
        session.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping", nullptr,
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    ASSERT_TRUE(ping);
    while (g_main_context_iteration(nullptr, FALSE)) {}

    const auto shown = shownFolders.takeShown();
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(shown->windowsAfter.has_value()) << "the forged windows were taken";
}

using test::Reply;

// Runs the workspace's calls until no show is in flight: each leaves once
// its last call has been answered, so by then the file manager has recorded
// every call it was sent.
void untilAnswered(const DbusWorkspace& workspace) {
    // A failed ASSERT leaves only this helper, not the test that called it, which carries on with
    // its own checks.
    ASSERT_TRUE(test::iterateUntil([&] { return workspace.showsInFlight() == 0; }));
}

// Until the file manager has taken the folder and been asked for its windows.
void untilTaken(const DbusWorkspace& workspace, const test::FileManagerPeer& fileManager) {
    // The show can leave the in-flight count before the read of the windows reaches the file
    // manager, so the last recorded call is checked as well. The emptiness test has to come before
    // back().
    ASSERT_TRUE(test::iterateUntil([&] {
        return workspace.showsInFlight() == 0 && !fileManager.calls.empty() && fileManager.calls.back().method == "Get";
    }));
}

// Each row describes a file manager by its options and replies, and lists the calls expected
// before the closing Get. A row with two calls is a fallback: the refused Open, for example, gives
// Open and then ShowFolders.
TEST(DbusWorkspace, ShowsEachFileManagerTheFolderTheBestWayItOffers) {
    enum class Asked { folder, newWindow };
    struct Row {
        const char* name;
        test::FileManagerPeer::Options options;
        std::map<std::string, Reply> replies;
        Asked asked;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"Nautilus: Open brings forward the window on it",
         {.applicationName = "org.gnome.Nautilus"},
         {},
         Asked::folder,
         {"Open"}},
        {"a refused Open goes on",
         {.applicationName = "io.github.tovelin.Files"},
         {{"Open", Reply::refuses}},
         Asked::folder,
         {"Open", "ShowFolders"}},
        {"Thunar with our extension: the window on it presented",
         {.applicationName = "org.xfce.Thunar", .extension = true},
         {},
         Asked::folder,
         {"PresentFolder"}},
        {"Nemo with our extension, no window on it",
         {.applicationName = "org.Nemo", .extension = true, .presents = false},
         {},
         Asked::folder,
         {"PresentFolder", "ShowFolders"}},
        {"Caja with an extension that refuses",
         {.applicationName = "org.mate.Caja", .extension = true},
         {{"PresentFolder", Reply::refuses}},
         Asked::folder,
         {"PresentFolder", "ShowFolders"}},
        {"Thunar without the extension", {.applicationName = "org.xfce.Thunar"}, {}, Asked::folder, {"ShowFolders"}},
        {"Dolphin: no application object where its name puts it",
         {.applicationName = "org.kde.dolphin-4242"},
         {},
         Asked::folder,
         {"ShowFolders"}},
        {"Nautilus: its new-window action",
         {.applicationName = "org.gnome.Nautilus"},
         {},
         Asked::newWindow,
         {"ActivateAction"}},
        {"Nemo: ShowFolders opens a new window",
         {.applicationName = "org.Nemo", .extension = true},
         {},
         Asked::newWindow,
         {"ShowFolders"}},
        {"no new-window action: the folder opened",
         {.applicationName = "io.github.tovelin.Files"},
         {{"ActivateAction", Reply::lacks}},
         Asked::newWindow,
         {"ActivateAction", "Open"}},
    };
    const test::TemporaryDirectory root;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new bus, peer and workspace for each row, so no name, recorded call or remembered
        // lookup carries over to the next.
        const test::PrivateSessionBus bus;
        test::FileManagerPeer fileManager{bus.address(), row.options};
        ASSERT_TRUE(fileManager.ownsName);
        fileManager.replies = row.replies;
        ShownFolders shownFolders;
        RecordingFeedback feedback;
        DbusWorkspace workspace{shownFolders, feedback};

        if (row.asked == Asked::folder) {
            workspace.openFolderLocation(root.path(), ActivationToken{"token-1"});
        } else {
            workspace.openNewWindow(root.path(), ActivationToken{"token-1"});
        }
        untilTaken(workspace, fileManager);

        // A copy, so that dropping the closing Get leaves the peer's own record whole for the
        // token check below.
        auto calls = fileManager.methods();
        // The windows are read once the folder is taken.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "Get");
        calls.pop_back();
        EXPECT_EQ(calls, row.calls);
        // Every attempt in a fallback has to carry the token, not just the last: in the refused
        // Open row both Open and ShowFolders are checked for token-1.
        for (const auto& call : fileManager.calls) {
            if (call.method != "Get") {
                EXPECT_EQ(call.token, "token-1") << call.method;
            }
        }
        EXPECT_TRUE(feedback.completed.empty());
    }
}

TEST(DbusWorkspace, OpensGoToTheFileManagerNeverToASquatterOnItsApplicationName) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    test::FileManagerPeer fileManager{bus.address(), {.applicationName = "org.gnome.Nautilus"}};
    ASSERT_TRUE(fileManager.ownsName);
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};
    workspace.openFolderLocation(root / "first", ActivationToken{"first"});
    untilTaken(workspace, fileManager);
    // Shows that the workspace has found the application and uses it, without which the change of
    // owner below would test nothing.
    ASSERT_EQ(fileManager.methods().front(), "Open");

    // The name changes hands while the file manager keeps org.freedesktop.FileManager1.
    fileManager.releaseApplicationName();
    test::FileManagerPeer squatter{bus.address(),
                                   {.applicationName = "org.gnome.Nautilus", .ownsFileManagerName = false}};
    ASSERT_TRUE(squatter.ownsName);
    // The second show must add two calls, its Open and its Get, so the wait below is for more than
    // one beyond this count.
    const auto callsBefore = fileManager.calls.size();
    workspace.openFolderLocation(root / "second", ActivationToken{"second"});
    ASSERT_TRUE(test::iterateUntil(
        [&] { return workspace.showsInFlight() == 0 && fileManager.calls.size() > callsBefore + 1; }));

    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(squatter.calls.empty()) << squatter.calls.front().method << " " << squatter.calls.front().token;
    ASSERT_GE(fileManager.calls.size(), 3U);
    // The last call is the Get, so the Open is the one before it. With two full shows the record
    // is Open, Get, Open, Get, and this picks index 2.
    const auto& open = fileManager.calls[fileManager.calls.size() - 2];
    EXPECT_EQ(open.method, "Open");
    EXPECT_EQ(open.token, "second");
}

TEST(DbusWorkspace, TakesTheShowsAnswerOnlyFromTheFileManager) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    test::ProgramConnectionWatch watch;
    test::FileManagerPeer fileManager{bus.address(), {.applicationName = "org.gnome.Nautilus"}};
    ASSERT_TRUE(fileManager.ownsName);
    // Another peer says first that there is no such method, which would send the folder on to ShowFolders.
    watch.forge("Open", [](GDBusMessage* real) {
        return test::ProgramConnectionWatch::errorFrom(real, ":1.999", "org.freedesktop.DBus.Error.UnknownMethod");
    });
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};

    workspace.openFolderLocation(root.path(), ActivationToken{"token"});
    // Waits for the show alone: untilTaken would also want a Get, and the check below expects
    // none.
    untilAnswered(workspace);
    watch.settle();

    // The whole record is compared, so a ShowFolders sent on the strength of the forged error
    // would appear as a second entry.
    EXPECT_EQ(fileManager.methods(), std::vector<std::string>{"Open"});
}

// A first, undisturbed show proves that the set-up works; the owner query of the second is then
// answered by the forger, and the folder must still reach the real file manager.
TEST(DbusWorkspace, TakesTheFileManagersOwnerOnlyFromTheBus) {
    const test::TemporaryDirectory root;
    // Told that no file manager runs, the workspace turns to the default folder handler.
    const test::RecordingFolderHandler handler{root};
    if (!handler.inEffect())
        GTEST_SKIP() << "GLib read its data directories earlier in this process; run this test on its own";
    const test::PrivateSessionBus bus;
    test::ProgramConnectionWatch watch;
    test::FileManagerPeer fileManager{bus.address(), {}};
    fileManager.windows = {{"/real", {"file:///real/"}}};
    test::FileManagerPeer forger{bus.address(), {.ownsFileManagerName = false}};
    forger.windows = {{"/forged", {"file:///forged/"}}};
    ASSERT_TRUE(fileManager.ownsName);
    ASSERT_TRUE(forger.ownsName);
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};
    workspace.openFolderLocation(root / "first", {});
    untilTaken(workspace, fileManager);
    watch.settle();
    // The baseline for the second show. If that show did not ask for the owner again, the forged
    // answer would never come into play and the test would pass for nothing.
    const int ownerQueries = watch.replies("GetNameOwner");
    ASSERT_EQ(fileManager.methods().back(), "Get");
    ASSERT_TRUE(shownFolders.takeShown()->windowsAfter.has_value());

    // The next show's first question, who owns the file manager's name, is answered by the forger, naming itself.
    const std::string forgerName = forger.uniqueName();
    watch.forge("GetNameOwner", [forgerName](GDBusMessage* real) {
        GDBusMessage* forged = test::ProgramConnectionWatch::from(real, forgerName.c_str());
        // GetNameOwner answers with one string, the unique name, so the forged body has the same
        // shape and differs only in whom it names.
        g_dbus_message_set_body(forged, g_variant_new("(s)", forgerName.c_str()));
        return forged;
    });
    workspace.openFolderLocation(root / "second", {});
    ASSERT_TRUE(test::iterateUntil([&] { return shownCalls(fileManager).size() == 2; }));
    EXPECT_GT(watch.replies("GetNameOwner"), ownerQueries);
    untilAnswered(workspace);
    watch.settle();

    EXPECT_TRUE(forger.calls.empty()) << forger.calls.front().method;
    // Counted again after the connection has settled, to catch a repeated show that a late answer
    // might have set off.
    EXPECT_EQ(shownCalls(fileManager).size(), 2U);
}

// The first search is spoilt in both rows, so the first show goes by ShowFolders. With a retry of
// 0 ms the second show searches again and uses Open; with 60 s it makes no new search and uses
// ShowFolders once more.
TEST(DbusWorkspace, SearchesAgainForTheApplicationAfterASearchThatDidNotFinish) {
    struct Row {
        const char* name;
        std::chrono::milliseconds retry;
        std::vector<std::string> secondShow;
        int searches;
    };
    const Row rows[] = {
        {"searched again once the minute is over", 0ms, {"Open", "Get"}, 2},
        {"not within the minute", 60s, {"ShowFolders", "Get"}, 1},
    };
    const test::TemporaryDirectory root;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::PrivateSessionBus bus;
        test::ProgramConnectionWatch watch;
        test::FileManagerPeer fileManager{bus.address(), {.applicationName = "org.gnome.Nautilus"}};
        ASSERT_TRUE(fileManager.ownsName);
        // An empty list from another peer: the search cannot tell that the file manager has no application.
        watch.forge("ListNames", [](GDBusMessage* real) {
            GDBusMessage* forged = test::ProgramConnectionWatch::from(real, ":1.999");
            // A null pointer is allowed here because the length is 0; it gives an empty array that
            // still has the type ListNames answers with.
            g_dbus_message_set_body(forged, g_variant_new("(@as)", g_variant_new_strv(nullptr, 0)));
            return forged;
        });
        ShownFolders shownFolders;
        RecordingFeedback feedback;
        DbusWorkspace workspace{shownFolders, feedback, {.callTimeout = 5s, .lookupRetry = row.retry}};

        workspace.openFolderLocation(root / "first", ActivationToken{"first"});
        untilTaken(workspace, fileManager);
        EXPECT_EQ(fileManager.methods(), (std::vector<std::string>{"ShowFolders", "Get"}));
        // Cleared so that the next comparison sees the second show's calls alone.
        fileManager.calls.clear();
        workspace.openFolderLocation(root / "second", ActivationToken{"second"});
        untilTaken(workspace, fileManager);

        EXPECT_EQ(fileManager.methods(), row.secondShow);
        // The watch counts over both shows: two searches if the second one looked again, one if it
        // relied on the first.
        EXPECT_EQ(watch.calls("ListNames"), row.searches);
    }
}

// The second request arrives while the first one's call is held, so one call and one reading of
// the windows serve both. The reading has to be credited to the note made last.
TEST(DbusWorkspace, NotesTheWindowsForTheLatestOfTheShowsMergedIntoOne) {
    const test::TemporaryDirectory root;
    const test::PrivateSessionBus bus;
    test::ProgramConnectionWatch watch;
    test::FileManagerPeer fileManager{bus.address(), {}};
    ASSERT_TRUE(fileManager.ownsName);
    fileManager.replies["ShowFolders"] = Reply::holds;
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};

    workspace.openFolderLocation(root.path(), ActivationToken{"first"});
    // The call must have arrived before the second request is made, both to merge with a show
    // already waiting for its answer and to have the URI that is used below.
    ASSERT_TRUE(test::iterateUntil([&] { return !shownCalls(fileManager).empty(); }));
    workspace.openFolderLocation(root.path(), ActivationToken{"second"});
    // The peer reports a window on the very URI it was asked to show, so the reading made after
    // the release has this folder in it.
    fileManager.windows = {{"/w", {shownCalls(fileManager).front().uri}}};
    fileManager.release();
    ASSERT_TRUE(test::iterateUntil([&] { return fileManager.methods().back() == "Get"; }));
    // The Get being recorded only means that it was asked. This waits until its answer has come
    // back to the program's connection, and settling then lets it be handled.
    ASSERT_TRUE(test::iterateUntil([&] { return watch.replies("Get") == 1; }));
    watch.settle();

    const auto shown = shownFolders.takeShown();
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->windowsAfter.has_value()) << "the windows were taken for the earlier show";
    // The first token went out with the held call and stays open; the merged request's token was
    // not sent, so it is the one completed.
    EXPECT_EQ(feedback.completed, std::vector<std::string>{"second"});
}

// A program on PATH that writes its arguments, one a line, and its token beside itself.
std::string recordingProgram(const test::TemporaryDirectory& root, const std::string& name) {
    std::filesystem::create_directories(root / "bin");
    const std::string program = root / ("bin/" + name);
    // Written under a temporary name and then renamed, so the .out file is complete as soon as it
    // exists and a test can wait for its mere presence.
    std::ofstream{program} << "#!/bin/sh\n{ printf '%s\\n' \"$@\"; printf 'token=%s\\n' \"$XDG_ACTIVATION_TOKEN\"; } > "
                              "\"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The path of the output, not of the program, which a test reaches by its name through PATH.
    return program + ".out";
}

// Nothing if the file cannot be read, which is how a test polls for one that is not there yet. The
// length is passed on so that a NUL byte would not cut the text short.
std::optional<std::string> contentsOf(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
    const GlibString owned{contents};
    return std::string{owned.get(), length};
}

TEST(DbusWorkspace, OpensANewDolphinWindowThroughItsOwnCommandLine) {
    const test::TemporaryDirectory root;
    const std::string output = recordingProgram(root, "dolphin");
    // The recorder's directory comes first, so it is found ahead of an installed dolphin; the
    // system directories stay because the script needs mv.
    const test::ScopedVariable path{"PATH", (root / "bin") + ":/usr/bin:/bin"};
    const test::PrivateSessionBus bus;
    test::FileManagerPeer fileManager{bus.address(), {.applicationName = "org.kde.dolphin-4242"}};
    ASSERT_TRUE(fileManager.ownsName);
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};
    // The leading dash would read as an option if the bare path's last part were passed, and the
    // space would split an unquoted argument.
    const auto folder = root / "-n with space";
    std::filesystem::create_directory(folder);

    workspace.openNewWindow(folder, ActivationToken{"new-1"});

    ASSERT_TRUE(test::iterateUntil([&] { return contentsOf(output).has_value(); }));
    const GlibString uri{g_filename_to_uri(folder.c_str(), nullptr, nullptr)};
    // One argument to a line and the token last: the option, the folder as a single URI with its
    // spaces escaped, then token=new-1 from the environment.
    EXPECT_EQ(*contentsOf(output), "--new-window\n" + std::string{uri.get()} + "\ntoken=new-1\n");
    untilAnswered(workspace);
    // A file manager is running on the bus, yet the folder went to the command line only, so the
    // user would not get two windows.
    EXPECT_TRUE(shownCalls(fileManager).empty());
}

}  // namespace
}  // namespace tvl
