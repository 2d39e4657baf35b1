#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/fake_notification_server_process.hpp"
#include "e2e/tovelin_fixture.hpp"
#include "e2e/wait.hpp"
#include "e2e/xvfb_display.hpp"
#include "l10n/text_pairs.hpp"

namespace tvl::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNotificationsName = "org.freedesktop.Notifications";

// The file manager refuses every query, so every return ends on the home
// folder with the notice.
class PermissionNotice : public TovelinFixture {
protected:
    void SetUp() override {
        TovelinFixture::SetUp();
        if (HasFatalFailure()) return;
        refuse();
    }

    void refuse() { fake.control("answer deny\nshow-folders records\n"); }
    std::string home() const { return environment().value("HOME"); }

    bool startNotificationServer(const std::string& control = "") {
        notices = std::make_unique<FakeNotificationServerProcess>(bus, control);
        return notices->ready();
    }
    std::size_t noticesShown() const { return notices->notifications().size(); }

    // A return refused like the first, well inside the half minute: it opens
    // the home folder again. Answers once a notice it scheduled would have gone out.
    bool refusedReturnAgain() {
        const auto shown = fake.shownUris().size();
        waitUntilInstant(Clock::now() + kPastDebounce);
        client.activate();
        if (!waitForShown(shown + 1) || shownFolders().back() != home()) return false;
        return twoTrackingPassesLater();
    }

    // Answers once two tracking passes have asked, the second a full tick
    // later: long after anything started now would have opened its folder.
    bool twoTrackingPassesLater() {
        const auto queries = fake.propertyQueries();
        return waitFor([&] { return fake.propertyQueries() >= queries + 2; }, 2 * kTick + 3s);
    }

    // The file manager stops refusing and shows a new folder: the next
    // passes save it, which they can only while the main loop runs.
    bool trackingFollows(const std::string& name) {
        const auto next = folder(name);
        fake.control(windowLine("/w/front", {next}) + "show-folders records\n");
        return waitFor([&] { return saved() == next + "/\n"; }, 2 * kTick + 1s);
    }

    std::unique_ptr<FakeNotificationServerProcess> notices;
};

TEST_F(PermissionNotice, TellsWhyInTheUsersLanguageWithOneButton) {
    ASSERT_TRUE(startNotificationServer()) << notices->process().standardError();
    struct Row {
        const char* name;
        const char* variable;
        const char* value;
        bool chinese;
    };
    const Row rows[] = {
        {"English through LANGUAGE", "LANGUAGE", "en_US", false},
        {"Chinese through LANG", "LANG", "zh_CN.UTF-8", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = noticesShown();
        auto& tovelin = start(environment().set(row.variable, row.value));
        ASSERT_TRUE(waitFor([&] { return noticesShown() == before + 1; }, 10s)) << tovelin.standardError();
        EXPECT_EQ(shownFolders().back(), home());

        const auto pick = [&](const TextPair& pair) { return std::string{row.chinese ? pair.chinese : pair.english}; };
        const auto notice = notices->notifications().back();
        EXPECT_EQ(notice.appName, "Tovelin");
        EXPECT_EQ(notice.replacesId, 0U);
        EXPECT_EQ(notice.appIcon, "io.github.tovelin.Tovelin");
        EXPECT_EQ(notice.summary, pick(kTexts.permissionMessage));
        EXPECT_EQ(notice.body, pick(kTexts.permissionInformative));
        // The click on its body has an action of its own, named as the button.
        EXPECT_EQ(notice.actions, (std::vector<std::string>{"button-1", pick(kTexts.permissionButton), "default",
                                                            pick(kTexts.permissionButton)}));
        EXPECT_EQ(
            notice.hints,
            (std::vector<std::pair<std::string, std::string>>{{"desktop-entry", "<'io.github.tovelin.Tovelin'>"}}));
        // Until the user dismisses it.
        EXPECT_EQ(notice.expireTimeout, 0);
        tovelin.terminate(5s);
    }
}

TEST_F(PermissionNotice, ShowsOneInHalfAMinuteAndBlocksNothingWhileItIsUp) {
    ASSERT_TRUE(startNotificationServer()) << notices->process().standardError();
    auto& tovelin = start();
    ASSERT_TRUE(waitFor([&] { return noticesShown() == 1; }, 10s)) << tovelin.standardError();
    ASSERT_EQ(shownFolders(), std::vector<std::string>{home()});

    ASSERT_TRUE(refusedReturnAgain());
    EXPECT_EQ(noticesShown(), 1U);
    EXPECT_EQ(saved(), std::nullopt);

    // Still up: the fake never closes a notification by itself.
    EXPECT_TRUE(trackingFollows("next"));
    EXPECT_EQ(noticesShown(), 1U);

    // Its button pressed, the program goes on.
    ASSERT_TRUE(notices->pressNewest());
    EXPECT_TRUE(trackingFollows("after"));
    EXPECT_TRUE(tovelin.running());
}

// The fake answers a click on the body as GNOME Shell does: a notice with no
// action for it activates the application its "desktop-entry" names, and an
// activation is a return, which would post the notice again.
TEST_F(PermissionNotice, AClickOnItOrOnItsButtonClosesItAndStartsNothing) {
    ASSERT_TRUE(startNotificationServer()) << notices->process().standardError();
    struct Row {
        const char* name;
        bool click;
    };
    const Row rows[] = {
        {"its body clicked", true},
        {"its button pressed", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = noticesShown();
        const auto shownBefore = fake.shownUris().size();
        auto& tovelin = start();
        ASSERT_TRUE(waitFor([&] { return noticesShown() == before + 1; }, 10s)) << tovelin.standardError();
        // The start's new window, which may reach the file manager after the notice is up.
        ASSERT_TRUE(waitFor([&] { return fake.shownUris().size() == shownBefore + 1; }, 10s));
        const auto shown = fake.shownUris().size();
        // Past the debounce, so a return it started would run.
        waitUntilInstant(Clock::now() + kPastDebounce);

        ASSERT_TRUE(row.click ? notices->clickNewest() : notices->pressNewest());
        ASSERT_TRUE(twoTrackingPassesLater());
        EXPECT_EQ(fake.shownUris().size(), shown);
        EXPECT_EQ(noticesShown(), before + 1);
        EXPECT_TRUE(tovelin.running());
        tovelin.terminate(5s);
    }
}

TEST_F(PermissionNotice, WithoutAWorkingNotificationServerTheReturnStillOpensHome) {
    struct Row {
        const char* name;
        std::optional<std::string> server;
    };
    const Row rows[] = {
        {"no notification server", std::nullopt},
        {"one that fails", "notify fails\n"},
        {"one that never answers", "notify hangs\n"},
        {"one that answers with no id", "notify wrong-type\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(data());
        refuse();
        if (row.server) {
            ASSERT_TRUE(startNotificationServer(*row.server)) << notices->process().standardError();
        }
        const auto before = fake.shownUris().size();

        auto& tovelin = start();
        ASSERT_TRUE(waitForShown(before + 1)) << tovelin.standardError();
        EXPECT_EQ(shownFolders().back(), home());
        if (row.server) {
            EXPECT_TRUE(waitFor([&] { return noticesShown() == 1; }, 10s));
        }
        EXPECT_TRUE(trackingFollows(std::string{"front "} + std::to_string(before)));
        EXPECT_TRUE(tovelin.running());
        tovelin.terminate(5s);
        notices.reset();
    }
}

// dunst under Xvfb with no window manager, on the private bus.
TEST_F(PermissionNotice, DunstShowsOneAndKeepsItUpWhileTrackingGoesOn) {
    if (!isInstalled("dunst")) GTEST_SKIP() << "dunst is not installed (Debian package dunst)";
    if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    const XvfbDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << display.errors();
    // Its defaults but one: a second notice the same as the first would
    // otherwise be stacked onto it and counted once.
    const std::string configuration = root / "dunstrc";
    std::ofstream{configuration} << "[global]\n    stack_duplicates = false\n";
    ChildProcess dunst{{
        .arguments = {"dunst", "-config", configuration},
        .environment = Environment::isolated(root.path())
                           .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                           .set("DISPLAY", display.name()),
        .passAsFd3 = -1,
    }};
    ASSERT_TRUE(waitFor([&] { return client.hasOwner(kNotificationsName); }, 20s))
        << "dunst did not take " << kNotificationsName << ": " << dunst.standardError();
    // dunst's own count of the notifications it shows, holds back or has closed.
    const auto count = [&](const char* which) {
        return client.uint32Property(kNotificationsName, "/org/freedesktop/Notifications", "org.dunstproject.cmd0",
                                     std::string{which} + "Length");
    };
    const auto received = [&] {
        return count("displayed").value_or(0) + count("waiting").value_or(0) + count("history").value_or(0);
    };

    auto& tovelin = start(environment().set("LANGUAGE", "en_US"));
    ASSERT_TRUE(waitFor([&] { return count("displayed") == 1U; }, 10s))
        << tovelin.standardError() << dunst.standardError();

    ASSERT_TRUE(refusedReturnAgain());
    EXPECT_EQ(received(), 1U);
    EXPECT_EQ(saved(), std::nullopt);

    EXPECT_TRUE(trackingFollows("next"));
    EXPECT_EQ(count("displayed"), 1U);

    // Closed by the user, the program goes on.
    ASSERT_TRUE(client.callWithoutArguments(kNotificationsName, "/org/freedesktop/Notifications",
                                            "org.dunstproject.cmd0", "NotificationCloseLast"));
    EXPECT_TRUE(waitFor([&] { return count("displayed") == 0U; }, 10s));
    EXPECT_TRUE(trackingFollows("after"));
    EXPECT_TRUE(tovelin.running());
    tovelin.terminate(5s);
    dunst.terminate(5s);
}

}  // namespace
}  // namespace tvl::e2e
