#include "finder/finder_query.hpp"

#include <gtest/gtest.h>

#include "support/effect_log.hpp"
#include "support/fake_front_folder.hpp"

namespace tvl {
namespace {

TEST(FinderQuery, TrimsTheAnswerAndKeepsARefusalApart) {
    struct Row {
        const char* name;
        FrontFolderAnswer answer;
        FinderQueryResult expected;
    };
    const Row rows[] = {
        {"refused", {std::nullopt, true}, {std::nullopt, true}},
        {"no folder", {std::nullopt, false}, {std::nullopt, false}},
        {"empty answer: no window", {"", false}, {std::nullopt, false}},
        {"only white space", {" \n\t\r\n", false}, {std::nullopt, false}},
        {"white space around, inner spaces kept", {"  /a b/\n", false}, {"/a b/", false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::EffectLog log;
        test::FakeFrontFolder frontFolder{log};
        frontFolder.answer(row.answer);
        EXPECT_EQ(queryFinderFrontPathDetailed(frontFolder), row.expected);
        EXPECT_EQ(log.entries().size(), 1U) << "asked once";
    }
}

}  // namespace
}  // namespace tvl
