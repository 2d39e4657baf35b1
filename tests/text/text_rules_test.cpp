#include <gtest/gtest.h>

#include <string>

#include "text/text_equality.hpp"
#include "text/trimming.hpp"
#include "text/utf8.hpp"

namespace tvl {
namespace {

TEST(Trimming, RemovesExactlyTheWhiteSpaceAndNewlineClassAtBothEnds) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Row rows[] = {
        {"ascii controls", "\t\n\v\f\r /a b/ \r\n", "/a b/"},
        {"next line U+0085", "\u0085/a\u0085", "/a"},
        {"no-break space U+00A0", "\u00A0/a\u00A0", "/a"},
        {"ideographic space U+3000", "\u3000/a\u3000", "/a"},
        {"en quad and hair space", "\u2000\u200A/a", "/a"},
        {"narrow no-break and medium math", "\u202F/a\u205F", "/a"},
        {"line and paragraph separators", "\u2028/a\u2029", "/a"},
        {"ogham space mark", "\u1680/a", "/a"},
        {"zero width space stays", "\u200B/a\u200B", "\u200B/a\u200B"},
        {"byte order mark stays", "\uFEFF/a", "\uFEFF/a"},
        {"word joiner stays", "/a\u2060", "/a\u2060"},
        {"inside stays", " /a \n b ", "/a \n b"},
        {"only white space", " \t\u3000\n", ""},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(trimmed(row.text), row.expected);
    }
}

TEST(TextEquality, IsCanonicalEquivalenceAndNothingMore) {
    struct Row {
        const char* name;
        std::string first;
        std::string second;
        bool equal;
    };
    const Row rows[] = {
        {"identical", "/Users/a", "/Users/a", true},
        {"precomposed and combining e acute", "/caf\u00E9", "/cafe\u0301", true},
        {"hangul syllable and jamo", "/\uD55C", "/\u1112\u1161\u11AB", true},
        {"combining marks in either order", "/a\u0323\u0307", "/a\u0307\u0323", true},
        {"letter case differs", "/Users/A", "/Users/a", false},
        {"trailing slash differs", "/Users/a/", "/Users/a", false},
        {"ligature is only compatible", "/\uFB01le", "/file", false},
        {"full-width letter is only compatible", "/\uFF41", "/a", false},
        {"different letters", "/caf\u00E9", "/cafe", false},
        // Bytes that are not UTF-8 have no canonical form to share.
        {"identical invalid bytes", "/a\xFF", "/a\xFF", true},
        {"invalid bytes and text", "\xFF", "--self-test", false},
        {"different invalid bytes", "/a\xFF", "/a\xFE", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textEquals(row.first, row.second), row.equal);
        EXPECT_EQ(textEquals(row.second, row.first), row.equal);
    }
}

TEST(Utf8, RefusesMalformedInput) {
    struct Row {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Row rows[] = {
        {"ascii", "/tmp/a", true},
        {"two, three and four bytes", "\u00E9\u4E2D\U0001F600", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"overlong four-byte", "\xF0\x80\x80\xAF", false},
        {"first surrogate U+D800", "\xED\xA0\x80", false},
        {"last surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"around the surrogates, U+D7FF and U+E000", "\xED\x9F\xBF\xEE\x80\x80", true},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated", "/a\xE4\xB8", false},
        {"lone continuation", "\x80", false},
        {"invalid lead byte", "\xFF", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isValidUtf8(row.bytes), row.valid);
    }
}

}  // namespace
}  // namespace tvl
