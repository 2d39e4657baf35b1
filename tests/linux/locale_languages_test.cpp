/*
 * Checks how languagesFromLocaleEnvironment turns the locale variables into an ordered list of
 * language tags. Each row is a small environment held in a map, and the function reads it through
 * a lookup callback, so the real environment of the test run plays no part.
 */
#include "linux/process/locale_languages.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tvl {
namespace {

struct LanguagesCase {
    const char* name;
    // A name missing from the map is a variable that is not set, while one mapped to "" is set but
    // empty. The rows expect both to be passed over.
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
};

// Order of choice: a LANGUAGE list with a usable entry comes first, and otherwise the first of
// LC_ALL, LC_MESSAGES and LANG that names a language. The exception is a locale of plain "C" or
// "POSIX", which overrides LANGUAGE: zh_CN with LC_ALL=C gives "en". "C.UTF-8" does not override
// it, so LANGUAGE=de gives "de", yet on its own it still means "en".
TEST(LocaleLanguages, FollowsGettextOrderAndMapsLocaleNamesToTags) {
    // A tag is what remains once the codeset after "." and the modifier after "@" are cut and each
    // "_" becomes "-": "de_DE.ISO-8859-15@euro" gives "de-DE". A value whose language part is
    // missing or malformed, such as "_US.UTF-8" or "1x_Y", is skipped and the search goes on to
    // the next variable.
    const std::vector<LanguagesCase> cases{
        {"nothing set", {}, {}},
        {"LANG alone", {{"LANG", "zh_CN.UTF-8"}}, {"zh-CN"}},
        {"LANGUAGE list, in order", {{"LANGUAGE", "fr_CA:zh_TW.UTF-8:de"}}, {"fr-CA", "zh-TW", "de"}},
        {"LANGUAGE wins over every locale variable",
         {{"LANGUAGE", "ja"}, {"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US"}},
         {"ja"}},
        {"empty LANGUAGE entries skipped", {{"LANGUAGE", ":fr::en_GB:"}}, {"fr", "en-GB"}},
        {"empty LANGUAGE counts as not set", {{"LANGUAGE", ""}, {"LANG", "de_AT"}}, {"de-AT"}},
        {"LANGUAGE of colons only counts as not set", {{"LANGUAGE", "::"}, {"LANG", "it_IT"}}, {"it-IT"}},
        {"LC_ALL over LC_MESSAGES and LANG",
         {{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US"}},
         {"pt-BR"}},
        {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US"}}, {"fr-FR"}},
        {"empty LC_ALL is skipped", {{"LC_ALL", ""}, {"LC_MESSAGES", "ko_KR.eucKR"}, {"LANG", "en"}}, {"ko-KR"}},
        {"only the first set locale variable counts", {{"LC_ALL", "es_ES"}, {"LANG", "zh_CN"}}, {"es-ES"}},
        {"C is English", {{"LANG", "C"}}, {"en"}},
        {"C with a codeset is English", {{"LC_ALL", "C.UTF-8"}}, {"en"}},
        {"POSIX is English", {{"LC_MESSAGES", "POSIX"}}, {"en"}},
        {"C inside a LANGUAGE list", {{"LANGUAGE", "zh_CN:C"}}, {"zh-CN", "en"}},
        {"modifier dropped", {{"LANG", "sr_RS@latin"}}, {"sr-RS"}},
        {"codeset and modifier dropped", {{"LANG", "de_DE.ISO-8859-15@euro"}}, {"de-DE"}},
        {"case kept as given", {{"LANG", "zh_Hans_CN"}}, {"zh-Hans-CN"}},
        {"LANGUAGE ignored in the C locale", {{"LANGUAGE", "zh_CN"}, {"LC_ALL", "C"}}, {"en"}},
        {"LANGUAGE ignored in the POSIX locale", {{"LANGUAGE", "zh_CN"}, {"LANG", "POSIX"}}, {"en"}},
        {"LANGUAGE kept in C.UTF-8, a locale of its own", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, {"de"}},
        {"LANGUAGE ignored when the first locale that names a language is C",
         {{"LANGUAGE", "zh_CN"}, {"LC_ALL", ".UTF-8"}, {"LC_MESSAGES", "C"}, {"LANG", "de_DE"}},
         {"en"}},
        {"a codeset alone names no language", {{"LC_ALL", ".UTF-8"}, {"LANG", "en_US"}}, {"en-US"}},
        {"a modifier alone names no language", {{"LC_ALL", "@x"}, {"LC_MESSAGES", "fr_FR"}}, {"fr-FR"}},
        {"a territory alone names no language", {{"LC_MESSAGES", "_US.UTF-8"}, {"LANG", "it"}}, {"it"}},
        {"an empty territory names no language", {{"LC_ALL", "en_"}, {"LANG", "ja_JP"}}, {"ja-JP"}},
        {"a language of other than letters names none", {{"LC_ALL", "1x_Y"}, {"LANG", "ko"}}, {"ko"}},
        {"malformed LANGUAGE entries skipped", {{"LANGUAGE", ".UTF-8:@x:_DE:fr"}}, {"fr"}},
        {"nothing that names a language", {{"LC_ALL", ".UTF-8"}, {"LANG", "@x"}}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = testCase.environment.find(name);
            // Answering no value here, rather than an empty string, keeps the difference between
            // not set and empty visible to the function.
            if (found == testCase.environment.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(languagesFromLocaleEnvironment(lookup), testCase.expected);
    }
}

}  // namespace
}  // namespace tvl
