/*
 * Pins down how file URIs become paths and folder text, mostly through tables of spellings and
 * expected results. Decoding may refuse a URI and answer no path; dots and slashes are resolved
 * separately, in a path already decoded. A normalised location shows the effect of both, so two
 * spellings of one folder compare equal as strings. A URI that cannot be decoded is its own
 * location and yields empty folder text. The tests share no state, and the loops trace each input,
 * so a failure names the spelling that caused it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "linux/file_manager/file_uri.hpp"

namespace tvl {
namespace {

TEST(FileUri, DecodesLocalFileUrisAsGlibDoes) {
    struct Row {
        const char* name;
        std::string uri;
        std::optional<std::string> path;
    };
    const Row rows[] = {
        {"a plain path", "file:///home/u/a", "/home/u/a"},
        {"the root", "file:///", "/"},
        {"a space", "file:///a%20b", "/a b"},
        {"an escaped #", "file:///a%23b", "/a#b"},
        {"an escaped %", "file:///100%25", "/100%"},
        {"UTF-8, escaped in either case", "file:///%C3%A9t%c3%a9", "/\u00E9t\u00E9"},
        {"UTF-8, raw", "file:///\u00E9t\u00E9 \u4E2D", "/\u00E9t\u00E9 \u4E2D"},
        {"an escaped letter", "file:///%6Eewer", "/newer"},
        {"a question mark is part of the path", "file:///a?b", "/a?b"},
        {"localhost", "file://localhost/a%20b", "/a b"},
        {"the scheme in capitals", "FILE:///a", "/a"},
        {"one slash only", "file:/a", "/a"},
        {"no slash at all", "file:a", std::nullopt},
        {"another host", "file://elsewhere/a", std::nullopt},
        {"localhost in capitals is another host", "file://LOCALHOST/a", std::nullopt},
        {"localhost spelt with escapes", "file://%6Cocalhost/a", std::nullopt},
        {"a host and no path", "file://localhost", std::nullopt},
        {"another scheme", "sftp://host/a", std::nullopt},
        {"a scheme that only begins with file", "files:///a", std::nullopt},
        {"no scheme", "/a", std::nullopt},
        {"a literal #", "file:///a#b", std::nullopt},
        {"an escaped /", "file:///a%2Fb", std::nullopt},
        {"an escaped NUL", "file:///a%00b", std::nullopt},
        {"an escape that is not hex", "file:///a%zzb", std::nullopt},
        {"an escape cut short", "file:///a%2", std::nullopt},
        {"a lone % at the end", "file:///a%", std::nullopt},
        // Dot segments spelt with escapes are refused, never resolved as text:
        // through a link at /tmp, /tmp/.. is not /.
        {"an escaped ..", "file:///tmp/%2e%2e/etc", std::nullopt},
        {"an escaped .. in capitals, last", "file:///tmp/%2E%2E", std::nullopt},
        {"half of .. escaped", "file:///tmp/.%2e/etc", std::nullopt},
        {"an escaped .", "file:///tmp/%2e/etc", std::nullopt},
        {"three escaped dots name a folder", "file:///tmp/%2e%2e%2e", "/tmp/..."},
        {"escaped dots inside a name", "file:///tmp/%2e%2ea", "/tmp/..a"},
        {"a literal .. stays for the canonical path", "file:///tmp/../etc", "/tmp/../etc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pathFromFileUri(row.uri), row.path);
    }
}

TEST(FileUri, CanonicalPathsResolveDotsAndFoldSlashes) {
    struct Row {
        const char* path;
        const char* canonical;
    };
    // Only an exact pair of leading slashes survives: ///a folds to /a. A .. at the root stays at
    // the root, so /../../a becomes /a, and a trailing slash goes unless slashes are all there is.
    const Row rows[] = {
        {"/", "/"},
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"/a//b///c", "/a/b/c"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/a/..", "/"},
        {"/../../a", "/a"},
        {"/a/..b/.c", "/a/..b/.c"},
        {"///a", "/a"},
        // POSIX lets a system give a leading "//" a meaning of its own; GLib keeps it.
        {"//a", "//a"},
        {"//", "//"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(canonicalPath(row.path), row.canonical);
    }
}

TEST(FileUri, OneFolderHasOneLocationWhicheverWayItIsSpelt) {
    const std::string location = normalisedLocation("file:///home/u/b%20%C3%A9");
    // The last spelling decodes to /home//u/x/../b é; folding the double slash and dropping x with
    // its .. leaves /home/u/b é, the path of the first URI.
    for (const char* spelling :
         {"file://localhost/home/u/b%20%c3%a9", "file:///home/u/./b \u00E9/", "FILE:///home//u/x/../b%20\u00E9"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(normalisedLocation(spelling), location);
    }
    // Folder text ends in a slash, but the root already is one and must not gain a second.
    EXPECT_EQ(folderTextFor(location), "/home/u/b \u00E9/");
    EXPECT_EQ(folderTextFor(normalisedLocation("file:///")), "/");
}

TEST(FileUri, OtherLocationsStayAsGivenAndAnswerNoFolder) {
    for (const char* uri : {"trash:///", "sftp://host/a", "file://elsewhere/a", "file:///a%2Fb", "file:///a#b",
                            "file:///tmp/%2e%2e/etc"}) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(normalisedLocation(uri), uri);
        EXPECT_EQ(folderTextFor(normalisedLocation(uri)), "");
    }
    // Text that merely reads like a decoded path is not taken for one.
    EXPECT_NE(normalisedLocation("file:///a%2Fb"), normalisedLocation("file:///a%252Fb"));
    // %25 decodes to %, so the folder's name is the five characters a%2Fb, with no separator in
    // it.
    EXPECT_EQ(folderTextFor(normalisedLocation("file:///a%252Fb")), "/a%2Fb/");
    // Built by count, since the literal "\0" would convert to a string of length zero and only
    // repeat the check below.
    EXPECT_EQ(folderTextFor(std::string(1, '\0')), "") << "a local mark with no path after it";
    EXPECT_EQ(folderTextFor(""), "");
}

}  // namespace
}  // namespace tvl
