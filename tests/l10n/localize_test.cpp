#include "l10n/localize.hpp"

#include <gtest/gtest.h>

#include "l10n/text_pairs.hpp"
#include "support/fake_languages.hpp"

namespace tvl {
namespace {

TEST(Localize, OnlyTheFirstPreferredLanguageCountsAndOnlyLowerCaseZh) {
    struct Row {
        std::vector<std::string> languages;
        bool chinese;
    };
    const Row rows[] = {
        {{}, true},
        {{"zh-Hans-CN"}, true},
        {{"zh-Hant-TW"}, true},
        {{"zh-HK"}, true},
        {{"zh"}, true},
        {{"zha"}, true},
        {{"ZH-CN"}, false},
        {{"Zh-Hans"}, false},
        {{"en-US", "zh-Hans-CN"}, false},
        {{"ja", "zh-Hans"}, false},
        {{"z"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.languages));
        const test::FakeLanguages languages{row.languages};
        EXPECT_EQ(localize(languages, kQuitTitle.chinese, kQuitTitle.english), row.chinese ? "\xE9\x80\x80\xE5\x87\xBA"
                                                                                             "Tovelin"
                                                                                           : "Quit Tovelin");
    }
}

TEST(Localize, ReadsTheListAgainAtEveryChoice) {
    test::FakeLanguages languages{{"en-US"}};
    EXPECT_EQ(localize(languages, "c", "e"), "e");
    languages.tags = {"zh-CN"};
    EXPECT_EQ(localize(languages, "c", "e"), "c");
}

// A pair and the bytes it must hold.
struct ExpectedPair {
    const char* name;
    TextPair pair;
    std::string_view chinese;
    std::string_view english;
};

template <std::size_t N>
void expectExactly(const ExpectedPair (&rows)[N]) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.pair.chinese, row.chinese);
        EXPECT_EQ(row.pair.english, row.english);
    }
}

// The expected bytes are written out so that a look-alike character cannot slip in.
TEST(TextPairs, FinderTextsAreExactlyTheseBytes) {
    const ExpectedPair rows[] = {
        {"open last", kFinderTexts.openLastFolderTitle,
         "\xE6\x89\x93\xE5\xBC\x80\xE4\xB8\x8A\xE6\xAC\xA1\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9",
         "Open Last Folder"},
        {"new window", kFinderTexts.newWindowTitle,
         "\xE6\x89\x93\xE5\xBC\x80\xE6\x96\xB0\xE8\xAE\xBF\xE8\xBE\xBE\xE7\xAA\x97\xE5\x8F\xA3", "New Finder Window"},
        {"quit", kFinderTexts.quitTitle,
         "\xE9\x80\x80\xE5\x87\xBA"
         "Tovelin",
         "Quit Tovelin"},
        {"alert message", kFinderTexts.permissionMessage,
         "\xE9\x9C\x80\xE8\xA6\x81\xE5\x85\x81\xE8\xAE\xB8\xE3\x80\x8C"
         "Tovelin"
         "\xE3\x80\x8D\xE8\xAE\xBF\xE9\x97\xAE\xE8\xAE\xBF\xE8\xBE\xBE",
         "Allow Tovelin to control Finder"},
        {"alert informative", kFinderTexts.permissionInformative,
         "\xE8\xAF\xB7\xE5\x9C\xA8\xE3\x80\x8C\xE7\xB3\xBB\xE7\xBB\x9F\xE8\xAE\xBE\xE7\xBD\xAE \xE2\x86\x92 "
         "\xE9\x9A\x90\xE7\xA7\x81\xE4\xB8\x8E\xE5\xAE\x89\xE5\x85\xA8\xE6\x80\xA7 \xE2\x86\x92 "
         "\xE8\x87\xAA\xE5\x8A\xA8\xE5\x8C\x96\xE3\x80\x8D\xE9\x87\x8C\xE5\x85\x81\xE8\xAE\xB8\xE3\x80\x8C"
         "Tovelin"
         "\xE3\x80\x8D\xE6\x8E\xA7\xE5\x88\xB6\xE3\x80\x8C\xE8\xAE\xBF\xE8\xBE\xBE\xE3\x80\x8D\xEF\xBC\x8C"
         "\xE4\xB9\x8B\xE5\x90\x8E\xE5\xB0\xB1\xE8\x83\xBD\xE8\xAE\xB0\xE4\xBD\x8F\xE4\xB8\x8A\xE6\xAC\xA1"
         "\xE6\x89\x93\xE5\xBC\x80\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9\xE3\x80\x82"
         "\xE5\xBD\x93\xE5\x89\x8D\xE5\x85\x88\xE4\xB8\xBA\xE4\xBD\xA0\xE6\x89\x93\xE5\xBC\x80\xE4\xB8\x80"
         "\xE4\xB8\xAA\xE6\x96\xB0\xE7\x9A\x84\xE8\xAE\xBF\xE8\xBE\xBE\xE7\xAA\x97\xE5\x8F\xA3\xE3\x80\x82",
         "Turn on Tovelin under System Settings \xE2\x86\x92 Privacy & Security \xE2\x86\x92 Automation so it can "
         "remember your last Finder folder. For now a new Finder window will open."},
        {"alert button", kFinderTexts.permissionButton, "\xE5\xA5\xBD", "OK"},
    };
    expectExactly(rows);
}

// The file manager's own names where the texts above name Finder or macOS's settings; the rest is shared.
TEST(TextPairs, FileManagerTextsAreExactlyTheseBytes) {
    const ExpectedPair rows[] = {
        {"open last", kFileManagerTexts.openLastFolderTitle, kFinderTexts.openLastFolderTitle.chinese,
         kFinderTexts.openLastFolderTitle.english},
        {"new window", kFileManagerTexts.newWindowTitle,
         "\xE6\x89\x93\xE5\xBC\x80\xE6\x96\xB0\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6\xE7\xAE\xA1\xE7\x90\x86"
         "\xE5\x99\xA8\xE7\xAA\x97\xE5\x8F\xA3",
         "New File Manager Window"},
        {"quit", kFileManagerTexts.quitTitle, kFinderTexts.quitTitle.chinese, kFinderTexts.quitTitle.english},
        {"alert message", kFileManagerTexts.permissionMessage,
         "\xE9\x9C\x80\xE8\xA6\x81\xE5\x85\x81\xE8\xAE\xB8\xE3\x80\x8C"
         "Tovelin"
         "\xE3\x80\x8D\xE8\xAF\xBB\xE5\x8F\x96\xE6\x96\x87\xE4\xBB\xB6\xE7\xAE\xA1\xE7\x90\x86\xE5\x99\xA8"
         "\xE7\x9A\x84\xE7\xAA\x97\xE5\x8F\xA3",
         "Allow Tovelin to see your file manager's folders"},
        {"alert informative", kFileManagerTexts.permissionInformative,
         "\xE6\x96\x87\xE4\xBB\xB6\xE7\xAE\xA1\xE7\x90\x86\xE5\x99\xA8\xE6\x8B\x92\xE7\xBB\x9D\xE5\x91\x8A"
         "\xE8\xAF\x89\xE3\x80\x8C"
         "Tovelin"
         "\xE3\x80\x8D\xE5\xAE\x83\xE6\xAD\xA3\xE5\x9C\xA8\xE6\x98\xBE"
         "\xE7\xA4\xBA\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9\xEF\xBC\x8C\xE5\x9B\xA0\xE6\xAD\xA4"
         "\xE6\x97\xA0\xE6\xB3\x95\xE8\xAE\xB0\xE4\xBD\x8F\xE4\xB8\x8A\xE6\xAC\xA1\xE6\x89\x93\xE5\xBC\x80"
         "\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9\xE3\x80\x82\xE8\xBF\x99\xE9\x80\x9A\xE5\xB8\xB8"
         "\xE6\x98\xAF\xE6\xB2\x99\xE7\x9B\x92\xE6\x88\x96\xE4\xBC\x9A\xE8\xAF\x9D\xE6\x80\xBB\xE7\xBA\xBF"
         "\xE7\xAD\x96\xE7\x95\xA5\xE6\x89\x80\xE8\x87\xB4\xEF\xBC\x9A\xE8\xAF\xB7\xE5\x85\x81\xE8\xAE\xB8"
         "\xE3\x80\x8C"
         "Tovelin"
         "\xE3\x80\x8D\xE8\xAE\xBF\xE9\x97\xAE org.freedesktop.FileManager1"
         "\xE3\x80\x82\xE7\x8E\xB0\xE5\x9C\xA8\xE5\x85\x88\xE4\xB8\xBA\xE4\xBD\xA0\xE6\x89\x93\xE5\xBC\x80"
         "\xE4\xB8\xBB\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9\xE3\x80\x82",
         "The file manager refused to tell Tovelin which folders it shows, so Tovelin cannot remember your last "
         "folder. A sandbox or a session-bus policy usually causes this: allow Tovelin to talk to "
         "org.freedesktop.FileManager1. For now Tovelin opens your home folder."},
        {"alert button", kFileManagerTexts.permissionButton, "\xE5\xA5\xBD", "OK"},
    };
    expectExactly(rows);
}

}  // namespace
}  // namespace tvl
