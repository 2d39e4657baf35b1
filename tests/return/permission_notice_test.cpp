#include <gtest/gtest.h>

#include "l10n/text_pairs.hpp"
#include "return/permission_notice.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

class PermissionNotice : public test::DelegateFixture {
protected:
    PermissionNotice() {
        makeDelegate();
        makeNotice();
    }

    void makeNotice() { notice.emplace(platform.services()); }
    void callAt(double seconds) {
        platform.clock.set(instantAfter(test::ManualClock::kStart, seconds));
        notice->showPermissionAlertOnce();
        platform.dispatch.advanceBy(0.2);
    }
    std::vector<double> alertTimes() const {
        std::vector<double> times;
        for (const auto& shown : platform.alerts.shown) {
            times.push_back(timeIntervalSince(shown.at, test::ManualClock::kStart));
        }
        return times;
    }

    std::optional<tvl::PermissionNotice> notice;
};

TEST_F(PermissionNotice, ComesAtMostOnceInThirtySecondsFromWhenItWasScheduled) {
    struct Row {
        const char* name;
        std::vector<double> calls;
        std::vector<double> alertsUpAt;
    };
    const Row rows[] = {
        {"the first call", {0.0}, {0.2}},
        {"10 s later: nothing", {0.0, 10.0}, {0.2}},
        {"exactly 30.0 s later", {0.0, 30.0}, {0.2, 30.2}},
        {"a rejected call does not move the window", {0.0, 20.0, 40.0}, {0.2, 40.2}},
        {"clock set back: shut until 30 s past the stored instant", {100.0, 50.0, 129.9, 130.0}, {100.2, 130.2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.alerts.shown.clear();
        platform.clock.set(test::ManualClock::kStart);
        makeNotice();
        for (const double at : row.calls) callAt(at);
        EXPECT_EQ(alertTimes(), row.alertsUpAt);
    }
}

TEST_F(PermissionNotice, TextsFollowTheFirstPreferredLanguageWithOneButton) {
    struct Row {
        const char* name;
        std::vector<std::string> languages;
        bool chinese;
    };
    const Row rows[] = {{"no preferred language", {}, true}, {"en-US", {"en-US"}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.alerts.shown.clear();
        platform.languages.tags = row.languages;
        makeNotice();
        callAt(0.0);
        const auto text = [&](const TextPair& pair) { return std::string{row.chinese ? pair.chinese : pair.english}; };
        ASSERT_EQ(platform.alerts.shown.size(), 1U);
        EXPECT_EQ(platform.alerts.shown[0].message, text(kTexts.permissionMessage));
        EXPECT_EQ(platform.alerts.shown[0].informative, text(kTexts.permissionInformative));
        EXPECT_EQ(platform.alerts.shown[0].buttons, std::vector<std::string>{text(kTexts.permissionButton)});
    }
    EXPECT_EQ(platform.alerts.shown[0].buttons, std::vector<std::string>{"OK"});
}

TEST_F(PermissionNotice, ARefusedReturnOpensHomeThenActivatesAndShowsTheAlertAFifthOfASecondLater) {
    platform.frontFolder.answerRefusal();
    delegate->applicationDidFinishLaunching();
    platform.dispatch.advanceBy(0.12);
    platform.dispatch.releaseGlobalWork();
    platform.dispatch.runUntilIdle();
    const auto completedAt = platform.clock.now();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "open " + home}));

    platform.dispatch.advanceBy(0.199);
    EXPECT_TRUE(platform.alerts.shown.empty());
    EXPECT_EQ(count("activate"), 0U) << "the file manager's window would leave the program inactive again";
    platform.dispatch.advanceBy(0.001);
    ASSERT_EQ(platform.alerts.shown.size(), 1U);
    EXPECT_EQ(timeIntervalSince(platform.alerts.shown[0].at, completedAt), 0.2);
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "open " + home, "activate",
                                                   "alert " + std::string{kTexts.permissionMessage.chinese}}));
}

TEST_F(PermissionNotice, WaitsForTheFileManagersReportWhereThereIsOneWhichComesForwardOnceAnswered) {
    struct Row {
        const char* name;
        std::optional<double> reportedAfter;
        double alertUpAfter;
    };
    const Row rows[] = {
        {"reported at once: the 0.2 s still hold", 0.0, 0.2},
        {"reported after 1.5 s: then, not before", 1.5, 1.5},
        {"never reported: after 3 s at the most", std::nullopt, 3.0},
    };
    platform.frontFolder.answerRefusal();
    platform.workspace.reportsOpening = true;
    platform.alerts.keepUp = true;
    const std::string alert = "alert " + std::string{kTexts.permissionMessage.chinese};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.clock.advance(60.0);
        platform.effects.clear();
        platform.alerts.shown.clear();
        makeDelegate()->applicationDidFinishLaunching();
        platform.dispatch.advanceBy(0.12);
        platform.dispatch.releaseGlobalWork(QualityOfService::userInitiated);
        platform.dispatch.runUntilIdle();
        const auto completedAt = platform.clock.now();
        EXPECT_EQ(effects(), (std::vector<std::string>{"query", "open " + home + " behind"}));

        // A tenth of a second at a time, the report delivered when the row says.
        for (int tenths = 0; tenths < 40 && platform.alerts.shown.empty(); ++tenths) {
            if (row.reportedAfter && tenths == static_cast<int>(*row.reportedAfter * 10)) {
                platform.workspace.reportOpened();
            }
            if (!platform.alerts.shown.empty()) break;
            platform.dispatch.advanceTo(instantAfter(completedAt, (tenths + 1) / 10.0));
        }
        ASSERT_EQ(platform.alerts.shown.size(), 1U);
        EXPECT_NEAR(timeIntervalSince(platform.alerts.shown[0].at, completedAt), row.alertUpAfter, 1e-9);
        EXPECT_EQ(effects(), (std::vector<std::string>{"query", "open " + home + " behind", "activate", alert}));

        platform.dispatch.advanceBy(5.0);
        EXPECT_EQ(count("file manager forward"), 0U) << "not while the alert is up";
        platform.alerts.answer();
        EXPECT_EQ(effects().back(), "file manager forward");
        platform.workspace.reportOpened();
        platform.dispatch.advanceBy(5.0);
        EXPECT_EQ(count("alert"), 1U);
    }

    // Within the 30 s no notice follows, so the folder opens the usual way.
    platform.effects.clear();
    platform.clock.advance(1.0);
    delegate->applicationDidBecomeActive();
    platform.dispatch.advanceBy(1.0);
    platform.dispatch.settle();
    EXPECT_EQ(count("open " + home), 1U);
    EXPECT_EQ(count("open " + home + " behind"), 0U);
    EXPECT_EQ(count("alert"), 0U);
}

TEST_F(PermissionNotice, TakesNoReturnWhileTheAlertIsUp) {
    platform.frontFolder.answerRefusal();
    platform.alerts.keepUp = true;
    delegate->applicationDidFinishLaunching();
    platform.dispatch.advanceBy(1.0);
    platform.dispatch.settle();
    platform.dispatch.advanceBy(1.0);
    ASSERT_TRUE(platform.alerts.isModalAlertUp());
    platform.effects.clear();

    // Clicking the alert activates the program; the Dock icon reopens it.
    platform.dispatch.advanceBy(5.0);
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    platform.dispatch.advanceBy(1.0);
    platform.dispatch.settle();
    EXPECT_EQ(count("open"), 0U);

    platform.alerts.answer();
    delegate->applicationDidBecomeActive();
    platform.dispatch.advanceBy(1.0);
    platform.dispatch.settle();
    EXPECT_EQ(count("open " + home), 1U);
    EXPECT_EQ(count("alert"), 0U) << "the notice waits out its 30 s";
}

TEST_F(PermissionNotice, OnlyARefusalShowsIt) {
    for (const auto& answer : {FrontFolderAnswer{.folder = std::nullopt, .refused = false},
                               FrontFolderAnswer{.folder = "", .refused = false}}) {
        platform.frontFolder.answer(answer);
        platform.clock.advance(60.0);
        makeDelegate()->applicationDidFinishLaunching();
        platform.dispatch.advanceBy(1.0);
        platform.dispatch.settle();
    }
    EXPECT_EQ(platform.alerts.made, 0);
    EXPECT_EQ(count("open " + home), 2U);
}

}  // namespace
}  // namespace tvl
