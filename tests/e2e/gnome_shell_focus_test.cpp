#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/desktop_programs.hpp"
#include "e2e/environment.hpp"
#include "e2e/gnome_shell_session.hpp"
#include "e2e/installed_prefix.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kDesktopId = "io.github.tovelin.Tovelin.desktop";
constexpr const char* kFileManagerClass = "org.gnome.Nautilus";
constexpr const char* kFrontTitle = "Another program";
// What Nautilus calls the home folder's window in English.
constexpr const char* kHomeTitle = "Home";
// Comfortably more than the debounce, from a moment after the accepted trigger.
constexpr auto kPastDebounce = 950ms;

using Window = GnomeShellSession::Window;

// The installed program in a real GNOME Shell beside the real Nautilus, which
// shows the home folder and the remembered folder (in that order, so the
// remembered one is its newest window) behind another program's window.
class GnomeShellFocus : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [program, package] :
             {std::pair{"gnome-shell", "gnome-shell"}, std::pair{"gjs", "gjs"}, std::pair{"nautilus", "nautilus"},
              std::pair{"gapplication", "libglib2.0-bin"}}) {
            if (!isInstalled(program)) {
                GTEST_SKIP() << program << " is not installed (Debian package " << package << ")";
            }
        }
        const auto install = installBuildTree(prefix, root.path());
        ASSERT_EQ(install.status, std::optional{0}) << install.out << install.err;
        // Launchers find a desktop file's program on PATH, or list no such application.
        auto base = Environment::isolated(root.path()).set("TVL_DATA_DIR", root / "data");
        base.set("PATH", prefix + "/bin:" + base.value("PATH"));
        session = std::make_unique<GnomeShellSession>(base, prefix + "/share");
        ASSERT_EQ(session->failure(), "");

        ASSERT_TRUE(startNautilus(session->environment(), session->bus(), nautilus))
            << "Nautilus did not take the file manager's name: " << nautilus->standardError();
        std::filesystem::create_directories(remembered);
        using Shown = std::pair<std::string, std::string>;
        for (const auto& [path, title] : {Shown{home(), kHomeTitle}, Shown{remembered, rememberedTitle}}) {
            ASSERT_TRUE(session->bus().showFolder(fileUri(path)));
            ASSERT_TRUE(waitFor([&] { return hasWindow(title); }, 30s)) << title << ": " << nautilus->standardError();
        }
        remember(remembered);

        front = startOtherProgram(root.path(), kFrontTitle, session->environment());
        ASSERT_TRUE(waitFor([&] { return hasWindow(kFrontTitle); }, 30s)) << front->standardError();
    }

    std::string home() const { return session->environment().value("HOME"); }

    void remember(const std::string& path) {
        std::filesystem::create_directories(root / "data");
        std::ofstream{root / "data/last-folder.txt"} << path << "/\n";
    }

    bool hasWindow(const std::string& title) {
        const auto windows = session->windows();
        return std::any_of(windows.begin(), windows.end(), [&](const Window& window) { return window.title == title; });
    }

    std::size_t fileManagerWindows() {
        const auto windows = session->windows();
        return static_cast<std::size_t>(std::count_if(
            windows.begin(), windows.end(), [](const Window& window) { return window.wmClass == kFileManagerClass; }));
    }

    std::vector<std::string> readyBanners() {
        auto banners = session->banners();
        std::erase_if(banners, [](const std::string& banner) { return banner.find("is ready") == std::string::npos; });
        return banners;
    }

    // As a launcher runs a desktop action's command line: with a token of the
    // shell's in its environment.
    bool actionFromCommandLine(const std::string& action) {
        const auto token = session->activationToken(kDesktopId);
        if (!token) return false;
        auto environment = session->environment();
        environment.set("DESKTOP_STARTUP_ID", *token).set("XDG_ACTIVATION_TOKEN", *token);
        const auto run = runToEnd({.arguments = {"gapplication", "action", kProgramName, action},
                                   .environment = environment,
                                   .passAsFd3 = -1},
                                  30s);
        EXPECT_EQ(run.err, "");
        return run.status == 0;
    }

    // As the tray host does on a click: a token of the shell's, then the click.
    bool trayClick() {
        const auto token = session->activationToken(kDesktopId);
        const auto owner = session->bus().nameOwner(kProgramName);
        if (!token || owner.empty()) return false;
        const auto callItem = [&](const char* method, GVariant* arguments) {
            return static_cast<bool>(session->bus().callMethod(owner, "/StatusNotifierItem",
                                                               "org.kde.StatusNotifierItem", method, arguments));
        };
        EXPECT_TRUE(callItem("ProvideXdgActivationToken", g_variant_new("(s)", token->c_str())))
            << "the tray item refused the activation token";
        return callItem("Activate", g_variant_new("(ii)", 0, 0));
    }

    bool quitProgram() {
        if (!session->bus().hasOwner(kProgramName)) return true;
        return session->bus().activateAction("quit") &&
               waitFor([&] { return !session->bus().hasOwner(kProgramName); }, 30s);
    }

    struct Trigger {
        const char* name;
        std::function<bool()> run;
        std::string focused;
        bool opensWindow;
    };

    // From the other program in front, with the user's last input in it: the
    // trigger ends with the folder's window focused, a new one where asked
    // for, without a banner saying that window is ready, and with no startup
    // still shown as in progress (a busy pointer, a spinner in the top bar).
    void expectFocusAfter(const Trigger& trigger) {
        SCOPED_TRACE(trigger.name);
        ASSERT_TRUE(session->focus(kFrontTitle)) << "the other program's window did not take focus";
        const auto windowsBefore = fileManagerWindows();
        const auto bannersBefore = readyBanners();
        const auto startupsBefore = session->startupsInProgress();
        ASSERT_TRUE(trigger.run());
        const Window expected{trigger.focused, kFileManagerClass};
        EXPECT_TRUE(waitFor([&] { return session->focusedWindow() == expected; }, 30s))
            << "focused: " << session->focusedWindow().value_or(Window{"(none)", ""}).title;
        EXPECT_EQ(fileManagerWindows(), windowsBefore + (trigger.opensWindow ? 1 : 0));
        EXPECT_EQ(readyBanners(), bannersBefore);
        // This trigger's own, well before the shell gives up on it by itself (15 s).
        const auto started = [&] {
            auto startups = session->startupsInProgress();
            std::erase_if(startups, [&](const std::string& startup) {
                return std::find(startupsBefore.begin(), startupsBefore.end(), startup) != startupsBefore.end();
            });
            return startups;
        };
        EXPECT_TRUE(waitFor([&] { return started().empty(); }, 5s))
            << "still starting: " << testing::PrintToString(started());
    }

    test::TemporaryDirectory root;
    const std::string prefix = root / "prefix";
    const std::string rememberedTitle = "Remembered \u03A9";
    const std::string remembered = root / rememberedTitle;
    std::unique_ptr<GnomeShellSession> session;
    std::unique_ptr<ChildProcess> nautilus;
    std::unique_ptr<ChildProcess> front;
};

TEST_F(GnomeShellFocus, EveryTriggerBringsTheFolderForwardWithFocus) {
    const auto dash = [&] { return session->launch(kDesktopId); };
    // New windows last: tracking then follows the home folder.
    const Trigger triggers[] = {
        {"the dash, the program not running", dash, rememberedTitle, false},
        {"the dash, the program running", dash, rememberedTitle, false},
        {"the tray icon", [&] { return trayClick(); }, rememberedTitle, false},
        {"the dash's Open Last Folder", [&] { return session->launchAction(kDesktopId, "open-last"); }, rememberedTitle,
         false},
        {"open-last from the command line", [&] { return actionFromCommandLine("open-last"); }, rememberedTitle, false},
        {"the dash's New File Manager Window", [&] { return session->launchAction(kDesktopId, "new-window"); },
         kHomeTitle, true},
        {"new-window from the command line", [&] { return actionFromCommandLine("new-window"); }, kHomeTitle, true},
    };
    for (const auto& trigger : triggers) {
        expectFocusAfter(trigger);
        // So that the next return is surely not a repeat of this one.
        waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
    }
}

TEST_F(GnomeShellFocus, AnActionStartsTheProgramAndOpensOnlyItsOwnWindow) {
    for (const char* action : {"open-last", "new-window"}) {
        ASSERT_TRUE(quitProgram()) << action;
        const bool newWindow = std::string_view{action} == "new-window";
        if (newWindow) {
            // Were the start's own return run as well, it would open this window again.
            ASSERT_TRUE(session->close(rememberedTitle));
            ASSERT_TRUE(waitFor([&] { return !hasWindow(rememberedTitle); }, 30s));
        }
        expectFocusAfter({action, [&] { return actionFromCommandLine(action); },
                          newWindow ? kHomeTitle : rememberedTitle, newWindow});
        if (newWindow) {
            EXPECT_FALSE(waitFor([&] { return hasWindow(rememberedTitle); }, 2s)) << "the start's return ran as well";
        }
    }
}

}  // namespace
}  // namespace tvl::e2e
