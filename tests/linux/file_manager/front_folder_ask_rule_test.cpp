/*
 * Drives the rule that decides on each pass whether to ask the source for the front folder, take
 * the value that came with a change, or do nothing. Events leave news behind, asked() and
 * tookValue() settle it, and decide() weighs what remains against the age of the last full read.
 * Time is passed in as a plain variable, so a minute goes by without waiting.
 */
#include "linux/file_manager/front_folder_ask_rule.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tvl {
namespace {

using namespace std::chrono_literals;

// The two waits only move the clock; together they land on exactly 60 s, while the first alone
// stops just short of it.
enum class Event { value, invalidated, ownerChanged, frontWindow, lost, asked, tookValue, wait59s, wait1s };

// A pass of each row comes after the source was followed and read in full
// at the start, then these events, in order.
struct Row {
    const char* name;
    // Handed to following(). When false, the rule keeps asking on each pass until a first change
    // proves that the source does announce.
    bool announces;
    std::vector<Event> events;
    bool shown;
    FrontFolderPass expected;
};

TEST(FrontFolderAskRule, AsksOnlyWhenNewsSaysSoOrTheLastFullReadIsAMinuteOld) {
    using enum Event;
    using enum FrontFolderPass;
    // A carried value is used only while nothing else calls for a read: value then invalidated
    // gives ask, and so does a value still waiting at 59 + 1 = 60 s. Taking a value does not
    // restart the minute, but asking does: wait59s, asked, wait1s leaves the last read 1 s old and
    // gives askNothing.
    const Row rows[] = {
        {"no news", true, {}, false, askNothing},
        {"news with its value", true, {value}, false, takeValue},
        {"the value taken", true, {value, tookValue}, false, askNothing},
        {"news without its value", true, {invalidated}, false, ask},
        {"asked after it", true, {invalidated, asked}, false, askNothing},
        {"news with and without its value", true, {value, invalidated}, false, ask},
        {"the owner changed", true, {ownerChanged}, false, ask},
        {"the front window may have changed", true, {frontWindow}, false, ask},
        {"a folder shown since", true, {}, true, ask},
        {"the subscription lost", true, {lost}, false, ask},
        {"59 s after the full read", true, {wait59s}, false, askNothing},
        {"60 s after it, whatever the news", true, {value, wait59s, wait1s}, false, ask},
        {"a minute after a value taken", true, {value, tookValue, wait59s, wait1s}, false, ask},
        {"60 s after a full read since", true, {wait59s, asked, wait1s}, false, askNothing},
        {"a source not known to announce, no change yet", false, {asked}, false, ask},
        {"after its first change", false, {value}, false, takeValue},
        {"and then no news", false, {value, tookValue}, false, askNothing},
        {"its first change without a value, asked", false, {invalidated, asked}, false, askNothing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting 1000 s after the epoch keeps a default time point from looking like a read made
        // just now.
        auto now = std::chrono::steady_clock::time_point{} + 1000s;
        FrontFolderAskRule news;
        // This has to come before asked(): a read made before following does not count, so the
        // reverse order would leave even the row without news at ask.
        news.following(row.announces);
        news.asked(now);
        for (const auto event : row.events) {
            switch (event) {
                case value:
                    news.changedWithValue();
                    break;
                case invalidated:
                    news.changedWithoutValue();
                    break;
                case ownerChanged:
                    news.ownerChanged();
                    break;
                case frontWindow:
                    news.frontWindowMayHaveChanged();
                    break;
                case lost:
                    news.lost();
                    break;
                case asked:
                    news.asked(now);
                    break;
                case tookValue:
                    news.tookValue();
                    break;
                case wait59s:
                    now += 59s;
                    break;
                case wait1s:
                    now += 1s;
                    break;
            }
        }
        EXPECT_EQ(news.decide(now, row.shown), row.expected);
    }
}

TEST(FrontFolderAskRule, AsksEveryPassUntilFollowedAndOnceRightAfter) {
    const auto now = std::chrono::steady_clock::time_point{} + 1000s;
    FrontFolderAskRule news;
    EXPECT_EQ(news.decide(now, false), FrontFolderPass::ask);
    news.asked(now);
    EXPECT_EQ(news.decide(now + 2s, false), FrontFolderPass::ask);
    // Changes made before this moment were not announced to the rule, so the read at the start
    // cannot be relied on and one more is needed.
    news.following(true);
    EXPECT_EQ(news.decide(now + 2s, false), FrontFolderPass::ask);
    news.asked(now + 2s);
    EXPECT_EQ(news.decide(now + 4s, false), FrontFolderPass::askNothing);
}

}  // namespace
}  // namespace tvl
