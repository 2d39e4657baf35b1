#include <gtest/gtest.h>

#include "l10n/text_pairs.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

using MainMenu = test::DelegateFixture;

MenuItem command(std::string_view title, MenuAction action, const char* key, MenuTarget target) {
    MenuItem item;
    item.title = title;
    item.action = action;
    item.keyEquivalent = key;
    item.target = target;
    return item;
}

TEST_F(MainMenu, IsOneUntitledItemWithTheCommandsASeparatorAndQuitInTheUsersLanguage) {
    struct Row {
        const char* name;
        std::vector<std::string> languages;
        bool chinese;
    };
    const Row rows[] = {
        {"no preferred language", {}, true},
        {"en-US first", {"en-US", "zh-Hans-CN"}, false},
        {"zh-Hant-TW first", {"zh-Hant-TW"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.languages.tags = row.languages;
        platform.application.mainMenu.reset();
        launchWith({});
        const auto text = [&](const TextPair& pair) { return row.chinese ? pair.chinese : pair.english; };

        Menu applicationMenu;
        applicationMenu.items = {
            command(text(kTexts.openLastFolderTitle), MenuAction::menuOpenLast, "o", MenuTarget::delegate),
            command(text(kTexts.newWindowTitle), MenuAction::menuOpenNew, "n", MenuTarget::delegate),
            MenuItem::separatorItem(),
            command(text(kTexts.quitTitle), MenuAction::terminate, "q", MenuTarget::none),
        };
        MenuItem topLevel;
        topLevel.submenu = applicationMenu;
        Menu expected;
        expected.items = {topLevel};
        EXPECT_EQ(platform.application.mainMenu, expected);
    }
}

TEST_F(MainMenu, IsInstalledOnceBeforeTheFirstReturnAndTheTimer) {
    std::size_t pendingWork = 99, timers = 99;
    platform.application.onSetMainMenu = [&] {
        pendingWork = platform.dispatch.pendingMainWork();
        timers = platform.dispatch.timersScheduled();
    };
    launchWith({});
    EXPECT_EQ(platform.application.menusInstalled, 1);
    EXPECT_EQ(pendingWork, 0U);
    EXPECT_EQ(timers, 0U);
    EXPECT_EQ(platform.dispatch.pendingMainWork(), 1U) << "the first return, scheduled after the menu";
    EXPECT_EQ(platform.dispatch.timersScheduled(), 1U);
}

TEST_F(MainMenu, IsNeverBuiltInTheDiagnosticModes) {
    for (const char* option : {"--self-test", "--probe-finder"}) {
        SCOPED_TRACE(option);
        launchWith({option});
        EXPECT_EQ(platform.application.menusInstalled, 0);
    }
}

TEST_F(MainMenu, QuitGoesToTheApplicationsTerminate) {
    launchWith({});
    platform.dispatch.settle();
    platform.effects.clear();
    platform.application.choose(*platform.application.item(std::string{kTexts.quitTitle.chinese}), *delegate);
    EXPECT_EQ(effects(), std::vector<std::string>{"terminate"});
    EXPECT_FALSE(platform.process.exitStatus) << "the delegate does not end the process itself";
}

}  // namespace
}  // namespace tvl
