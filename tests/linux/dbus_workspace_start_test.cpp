// The workspace when no file manager runs: which one it starts, and what
// opens the folder when none can be started.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "linux/file_manager_peer.hpp"
#include "linux/main_context_wait.hpp"
#include "linux/private_session_bus.hpp"
#include "linux/recording_folder_handler.hpp"
#include "linux/scoped_variable.hpp"
#include "glib_session/showing/dbus_workspace.hpp"
#include "glib_session/glib_ref.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

using namespace std::chrono_literals;

constexpr DbusWorkspaceTiming kStartingTime{.callTimeout = 30s, .lookupRetry = 60s};

class RecordingFeedback final : public StartupFeedback {
public:
    void complete(const ActivationToken& token) override { completed.push_back(token.text()); }
    std::vector<std::string> completed;
};

std::string uriOf(const std::string& path) {
    const GlibString uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)};
    return uri.get();
}

// `received` is a URI or a path: GLib hands a handler that takes %u either.
std::string pathOf(const std::string& received) {
    if (!received.starts_with("file://")) return received;
    const GlibString path{g_filename_from_uri(received.c_str(), nullptr, nullptr)};
    return path ? std::string{path.get()} : received;
}

// Service files for org.freedesktop.FileManager1 that D-Bus activation runs.
class FileManagerServices {
public:
    explicit FileManagerServices(const test::TemporaryDirectory& root)
        : folder{root / "services"}, control{root / "fake.control"}, shownLog{root / "fake.shown"} {
        std::filesystem::create_directories(folder);
    }

    // One whose program exits at once, before taking any name.
    void cannotStart() const { write("/bin/false"); }
    // One whose program takes no name before the bus gives up on it (25 s),
    // and ends a little after.
    void startsTooSlowly() const { write("/bin/sleep 30"); }
    // Our fake file manager, run as `controlText` says.
    void fake(const std::string& controlText) const {
        std::ofstream{control} << controlText;
        const std::string wrapper = folder + "/fake-file-manager";
        // On the bus that started it, whatever the daemon's own environment says.
        std::ofstream{wrapper} << "#!/bin/sh\nDBUS_SESSION_BUS_ADDRESS=\"$DBUS_STARTER_ADDRESS\" exec "
                               << TOVELIN_FAKE_FILE_MANAGER_PATH << " '" << control << "' '" << shownLog
                               << "' >/dev/null\n";
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        write(wrapper);
    }

    std::optional<std::string> shown() const {
        gchar* contents = nullptr;
        if (!g_file_get_contents(shownLog.c_str(), &contents, nullptr, nullptr)) return std::nullopt;
        const GlibString owned{contents};
        return std::string{owned.get()};
    }

    const std::string folder;

private:
    void write(const std::string& exec) const {
        std::ofstream{folder + "/org.freedesktop.FileManager1.service"}
            << "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=" << exec << "\n";
    }

    const std::string control;
    const std::string shownLog;
};

#define SKIP_UNLESS_IN_EFFECT(handler)                                                                      \
    if (!(handler).inEffect()) {                                                                            \
        GTEST_SKIP() << "GLib read its data directories earlier in this process; run this test on its own"; \
    }

TEST(DbusWorkspaceStart, FallsBackToTheDefaultHandlerWithTheTokenWhenNoFileManagerCanBeHad) {
    const test::TemporaryDirectory root;
    const test::RecordingFolderHandler handler{root};
    SKIP_UNLESS_IN_EFFECT(handler);
    const FileManagerServices services{root};
    struct Row {
        const char* name;
        void (*describe)(const FileManagerServices&);
    };
    const Row rows[] = {
        {"none installed", [](const FileManagerServices&) {}},
        {"one that cannot be started", [](const FileManagerServices& files) { files.cannotStart(); }},
        {"one that dies on being started",
         [](const FileManagerServices& files) { files.fake("show-folders quits\n"); }},
        {"one the bus gives up starting", [](const FileManagerServices& files) { files.startsTooSlowly(); }},
        {"one that answers and leaves at once",
         [](const FileManagerServices& files) { files.fake("show-folders answers-and-quits\n"); }},
    };
    const auto folder = root / "with space #1 100% Ünï";
    std::filesystem::create_directory(folder);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(handler.output);
        std::filesystem::remove_all(services.folder);
        std::filesystem::create_directories(services.folder);
        row.describe(services);
        const test::PrivateSessionBus bus{services.folder};
        ShownFolders shownFolders;
        RecordingFeedback feedback;
        // Time for a file manager to start on a loaded machine.
        DbusWorkspace workspace{shownFolders, feedback, kStartingTime};

        workspace.openFolderLocation(folder, ActivationToken{"token-7"});

        ASSERT_TRUE(test::iterateUntil([&] { return handler.received().has_value(); }, 60s));
        EXPECT_EQ(pathOf(*handler.received()), folder);
        EXPECT_EQ(handler.token(), "token=token-7");
        EXPECT_TRUE(shownFolders.takeShown().has_value());
        EXPECT_TRUE(feedback.completed.empty());
    }
}

// With no file manager running, whether the bus starts one for ShowFolders
// or the user's default folder handler is launched. GLib reads the desktop
// files once per process, so each case is a test of its own.
void startsFileManager(const char* handlerId, bool byActivation) {
    const test::TemporaryDirectory root;
    const test::RecordingFolderHandler handler{root, handlerId};
    SKIP_UNLESS_IN_EFFECT(handler);
    const FileManagerServices services{root};
    services.fake("show-folders records\n");
    const test::PrivateSessionBus bus{services.folder};
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback, kStartingTime};

    workspace.openFolderLocation(root.path(), ActivationToken{"token-3"});

    if (byActivation) {
        // A whole line: the file is made before its line is written.
        ASSERT_TRUE(test::iterateUntil([&] { return services.shown().value_or("").ends_with("\n"); }, 40s));
        EXPECT_EQ(services.shown(), uriOf(root.path()) + "\n");
        EXPECT_FALSE(handler.received().has_value());
    } else {
        ASSERT_TRUE(test::iterateUntil([&] { return handler.received().has_value(); }, 40s));
        EXPECT_EQ(pathOf(*handler.received()), root.path());
        EXPECT_EQ(handler.token(), "token=token-3");
        EXPECT_FALSE(services.shown().has_value()) << "a file manager was started by the bus";
    }
}

TEST(DbusWorkspaceStart, StartsAFileManagerByDbusActivationWhenTheDefaultHandlerIsNoneWeKnow) {
    startsFileManager("tvl-folder-handler.desktop", true);
}

TEST(DbusWorkspaceStart, LaunchesTheDefaultHandlerWhenTheUserChoseThunar) {
    startsFileManager("thunar.desktop", false);
}

TEST(DbusWorkspaceStart, LaunchesTheDefaultHandlerWhenTheUserChoseCaja) {
    startsFileManager("caja-folder-handler.desktop", false);
}

TEST(DbusWorkspaceStart, OpensANewPcmanfmWindowThroughItsOwnCommandLine) {
    const test::TemporaryDirectory root;
    const test::RecordingFolderHandler handler{root, "pcmanfm.desktop"};
    SKIP_UNLESS_IN_EFFECT(handler);
    std::filesystem::create_directories(root / "bin");
    const std::string program = root / "bin/pcmanfm";
    std::ofstream{program} << "#!/bin/sh\n{ printf '%s\\n' \"$@\"; printf 'token=%s\\n' \"$XDG_ACTIVATION_TOKEN\"; } > "
                              "\"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const test::ScopedVariable path{"PATH", (root / "bin") + ":/usr/bin:/bin"};
    const test::PrivateSessionBus bus;
    ShownFolders shownFolders;
    RecordingFeedback feedback;
    DbusWorkspace workspace{shownFolders, feedback};
    const auto folder = root / "--help";
    std::filesystem::create_directory(folder);

    workspace.openNewWindow(folder, ActivationToken{"new-2"});

    gchar* contents = nullptr;
    ASSERT_TRUE(test::iterateUntil(
        [&] { return g_file_get_contents((program + ".out").c_str(), &contents, nullptr, nullptr); }));
    const GlibString owned{contents};
    EXPECT_EQ(std::string{owned.get()}, "--new-win\n--\n" + folder + "\ntoken=new-2\n");
    EXPECT_FALSE(handler.received().has_value());
}

// A running file manager that said no, or did not answer in time, gets
// nothing more, and the default handler opens nothing: it may still show the
// folder, and the user would get a second window.
TEST(DbusWorkspaceStart, TriesNothingElseAfterARunningFileManagerRefusesOrDoesNotAnswer) {
    const test::TemporaryDirectory root;
    const test::RecordingFolderHandler handler{root};
    SKIP_UNLESS_IN_EFFECT(handler);
    struct Row {
        const char* name;
        test::Reply reply;
        std::vector<std::string> completed;
    };
    const Row rows[] = {
        {"refused: nothing will use the token", test::Reply::refuses, {"token-9"}},
        {"unanswered: it may use the token yet", test::Reply::holds, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::PrivateSessionBus bus;
        test::FileManagerPeer fileManager{bus.address(), {}};
        ASSERT_TRUE(fileManager.ownsName);
        fileManager.replies["ShowFolders"] = row.reply;
        ShownFolders shownFolders;
        RecordingFeedback feedback;
        DbusWorkspace workspace{shownFolders, feedback, {.callTimeout = 300ms, .lookupRetry = 60s}};

        workspace.openFolderLocation(root.path(), ActivationToken{"token-9"});
        ASSERT_TRUE(test::iterateUntil([&] { return workspace.showsInFlight() == 0; }));

        EXPECT_EQ(feedback.completed, row.completed);
        // A launch would have started by now; give its script a moment to write.
        EXPECT_FALSE(test::iterateUntil([&] { return handler.received().has_value(); }, 1s))
            << "the default handler opened the folder too";
    }
}

}  // namespace
}  // namespace tvl
