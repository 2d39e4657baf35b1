#include "macos/script_front_folder.hpp"

#include <gtest/gtest.h>

#include "finder/finder_query.hpp"

#include "support/effect_log.hpp"
#include "support/fake_script_service.hpp"

namespace tvl {
namespace {

TEST(FrontFolderScript, IsExactlyTheEightLinesOfTheQuery) {
    EXPECT_EQ(kFrontFolderScript.size(), 174U);
    EXPECT_EQ(kFrontFolderScript,
              "tell application \x22"
              "Finder\x22\x0A"
              "\x20\x20if (count of windows) is 0 then return \x22\x22\x0A"
              "\x20\x20try\x0A"
              "\x20\x20\x20\x20return POSIX path of (target of window 1 as alias)\x0A"
              "\x20\x20on error\x0A"
              "\x20\x20\x20\x20return \x22\x22\x0A"
              "\x20\x20"
              "end try\x0A"
              "end tell");
}

TEST(ScriptFrontFolder, TurnsEveryOutcomeOfTheScriptIntoAResult) {
    struct Row {
        const char* name;
        bool scriptCreated;
        ScriptRun run;
        FinderQueryResult expected;
    };
    const auto error = [](std::optional<ScriptErrorNumber> number, std::optional<std::string> text = std::nullopt) {
        return ScriptRun{.error = ScriptError{std::move(number)}, .resultText = std::move(text)};
    };
    const auto answer = [](std::optional<std::string> text) {
        return ScriptRun{.error = std::nullopt, .resultText = std::move(text)};
    };
    const Row rows[] = {
        {"script not accepted", false, answer("/a/"), {std::nullopt, false}},
        {"permission refused", true, error(std::int64_t{-1743}), {std::nullopt, true}},
        {"refusal wins over a result", true, error(std::int64_t{-1743}, "/a/"), {std::nullopt, true}},
        {"other error number", true, error(std::int64_t{-1728}), {std::nullopt, false}},
        {"other error with a result", true, error(std::int64_t{-600}, "/a/"), {std::nullopt, false}},
        {"error number missing", true, error(std::nullopt), {std::nullopt, false}},
        {"error number not an integer", true, error(-1743.0), {std::nullopt, false}},
        {"error number as text", true, error(std::string{"-1743"}), {std::nullopt, false}},
        {"no result text", true, answer(std::nullopt), {std::nullopt, false}},
        {"empty answer: no window", true, answer(""), {std::nullopt, false}},
        {"only white space", true, answer(" \n\t\r\n"), {std::nullopt, false}},
        {"a folder", true, answer("/Users/a/"), {"/Users/a/", false}},
        {"white space around, inner spaces kept", true, answer("  /Users/a b/\n"), {"/Users/a b/", false}},
        {"no other normalisation", true, answer("~/x//y"), {"~/x//y", false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::EffectLog log;
        test::FakeScriptService scripts{log};
        scripts.acceptsSource = row.scriptCreated;
        scripts.answer(row.run);
        ScriptFrontFolder frontFolder{scripts};
        EXPECT_EQ(queryFinderFrontPathDetailed(frontFolder), row.expected);
        EXPECT_EQ(scripts.lastSource, kFrontFolderScript);
        EXPECT_EQ(log.entries().size(), row.scriptCreated ? 1U : 0U) << "nothing runs without a script object";
    }
}

}  // namespace
}  // namespace tvl
