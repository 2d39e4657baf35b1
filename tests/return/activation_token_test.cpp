#include <gtest/gtest.h>

#include <filesystem>

#include "l10n/text_pairs.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

using QoS = QualityOfService;

ActivationToken token(const char* text) { return ActivationToken{text}; }

class ActivationTokens : public test::DelegateFixture {
protected:
    void launch(LaunchContext context) {
        platform.process.argumentList = {"/usr/bin/tovelin"};
        platform.languages.tags = {"en-US"};
        makeDelegate()->applicationDidFinishLaunching(context);
    }
    void choose(const TextPair& title, const ActivationToken& chosenWith) {
        const auto* item = platform.application.item(std::string{title.english});
        ASSERT_NE(item, nullptr);
        deliverMenuAction(item->action, *delegate, platform.application, chosenWith);
    }
    void finish() {
        platform.dispatch.advanceBy(0.12);
        platform.dispatch.settle();
    }
    // Where each token ended: with a folder, or discarded.
    std::vector<std::string> opened() const {
        std::vector<std::string> found;
        for (const auto& effect : effects()) {
            if (effect.starts_with("open ") || effect.starts_with("new window ") || effect.starts_with("discard ")) {
                found.push_back(effect);
            }
        }
        return found;
    }
};

TEST_F(ActivationTokens, EachTriggerHandsItsTokenToTheWorkspaceWithTheFolder) {
    writeLastFolderFile(savedFolder + "\n");
    launch({.isTrigger = true, .token = token("launch-1")});
    finish();
    platform.dispatch.advanceBy(1.0);
    delegate->applicationShouldHandleReopen(token("reopen-2"));
    finish();
    choose(kTexts.openLastFolderTitle, token("menu-3"));
    choose(kTexts.newWindowTitle, token("menu-4"));
    platform.dispatch.advanceBy(1.0);
    delegate->applicationShouldHandleReopen();
    finish();

    EXPECT_EQ(opened(), (std::vector<std::string>{
                            "open " + savedFolder + " token launch-1",
                            "open " + savedFolder + " token reopen-2",
                            "open " + savedFolder + " token menu-3",
                            "new window " + home + " token menu-4",
                            "open " + savedFolder,
                        }));
}

TEST_F(ActivationTokens, TheTokenGoesWithTheFallbackFoldersToo) {
    platform.frontFolder.answerPath(finderFolder);
    launch({.isTrigger = true, .token = token("to-finder")});
    finish();
    std::filesystem::remove_all(finderFolder);
    platform.dispatch.advanceBy(1.0);
    delegate->applicationShouldHandleReopen(token("to-home"));
    finish();

    EXPECT_EQ(opened(), (std::vector<std::string>{"open " + finderFolder + " token to-finder",
                                                  "open " + home + " token to-home"}));
}

TEST_F(ActivationTokens, ADroppedTriggerDropsItsTokenAndNoLaterTriggerReusesIt) {
    writeLastFolderFile(savedFolder + "\n");
    launch({.isTrigger = true, .token = token("accepted")});
    platform.dispatch.advanceBy(0.3);
    delegate->applicationShouldHandleReopen(token("debounced"));
    finish();
    // A return in flight: the query is held.
    std::filesystem::remove_all(savedFolder);
    platform.dispatch.advanceBy(1.0);
    delegate->applicationShouldHandleReopen(token("in-flight"));
    platform.dispatch.advanceBy(0.12);
    ASSERT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U);
    platform.dispatch.advanceBy(1.0);
    delegate->applicationShouldHandleReopen(token("single-flight"));
    platform.dispatch.settle();
    // A later trigger without a token of its own gets none.
    platform.dispatch.advanceBy(1.0);
    delegate->applicationShouldHandleReopen();
    finish();

    EXPECT_EQ(opened(),
              (std::vector<std::string>{"discard debounced", "open " + savedFolder + " token accepted",
                                        "discard single-flight", "open " + home + " token in-flight", "open " + home}));
}

TEST_F(ActivationTokens, ADelayedStepThatFindsAReturnInFlightDiscardsItsToken) {
    writeLastFolderFile(savedFolder + "\n");
    makeReturnFlow();
    returns->performReturn(token("first"));
    returns->performReturn(token("second"));
    platform.dispatch.settle();

    EXPECT_EQ(opened(), (std::vector<std::string>{"discard second", "open " + savedFolder + " token first"}));
}

TEST_F(ActivationTokens, AStartThatOnlyDeliversARequestOpensNothingItself) {
    writeLastFolderFile(savedFolder + "\n");
    launch({.isTrigger = false, .token = token("not-a-trigger")});
    EXPECT_EQ(platform.application.menusInstalled, 1);
    EXPECT_EQ(platform.dispatch.timersScheduled(), 1U) << "tracking runs as after any start";
    // The request that started it, at once: not debounced by a start that opened nothing.
    delegate->menuOpenNew(token("action"));
    delegate->applicationShouldHandleReopen(token("activate"));
    finish();

    EXPECT_EQ(opened(), (std::vector<std::string>{"discard not-a-trigger", "new window " + home + " token action",
                                                  "open " + savedFolder + " token activate"}));
}

}  // namespace
}  // namespace tvl
