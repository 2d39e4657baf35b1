/*
 * Checks openWindowsFromGetReply, which reads a file manager's open windows out of a D-Bus reply.
 * getReply packs windows into the shape that Properties.Get returns; the test expects well-formed
 * replies back unchanged, and no value at all for replies that are missing, of another type or
 * over the limits.
 */
#include "glib_session/showing/open_windows_variant.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linux/file_manager/open_windows_reply.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {
namespace {

// A reply to Properties.Get, "(v)", holding these windows as a{sas}.
GlibRef<GVariant> getReply(const std::vector<FileManagerWindow>& windows) {
    GVariantBuilder builder;
    // Naming the full type up front lets the builder end without a single entry, which the replies
    // with no windows or no locations need.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sas}"));
    for (const auto& window : windows) {
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& uri : window.locations) g_variant_builder_add(&uris, "s", uri.c_str());
        // Adding the entry ends and consumes the inner builder, so a fresh one is set up for each
        // window.
        g_variant_builder_add(&builder, "{sas}", window.id.c_str(), &uris);
    }
    return GlibRef<GVariant>::adopt(g_variant_ref_sink(g_variant_new("(v)", g_variant_builder_end(&builder))));
}

TEST(OpenWindowsFromGetReply, ReadsTheWindowsInTheOrderSentAndNothingElse) {
    // The ids are deliberately unsorted and one window has no locations, so sorting or dropping
    // empty windows would show. The "%20" must also come back undecoded.
    const std::vector<FileManagerWindow> windows{
        {"/w/2", {"file:///b", "file://localhost/c%20d"}}, {"/w/1", {}}, {"/w/3", {"file:///a"}}};
    EXPECT_EQ(openWindowsFromGetReply(getReply(windows).get()), windows);
    // No open windows is a valid answer, an empty list, and differs from the nullopt that a
    // refused reply gives.
    EXPECT_EQ(openWindowsFromGetReply(getReply({}).get()), std::vector<FileManagerWindow>{});

    // Each one more than the program reads from the file manager on its own connection.
    FileManagerWindow crowded{"/w/1", {}};
    // Each URI is 8 + 4096 = 4104 bytes long. The loop adds them until their text alone exceeds
    // kMaxDbusMessageSize, so the reply is too large whatever its framing adds.
    const std::string longUri = "file:///" + std::string(4096, 'x');
    while (crowded.locations.size() * longUri.size() <= kMaxDbusMessageSize) crowded.locations.push_back(longUri);
    // One window over the limit, the smallest number that must be refused; the locations below go
    // one over theirs in the same way.
    const std::vector<FileManagerWindow> manyWindows(kMaxOpenWindows + 1, FileManagerWindow{"/w/1", {}});
    const FileManagerWindow manyLocations{"/w/1", std::vector<std::string>(kMaxOpenLocations + 1, "file:///a")};
    const struct {
        const char* name;
        GlibRef<GVariant> reply;
    } refused[] = {
        {"a string", GlibRef<GVariant>::adopt(g_variant_ref_sink(g_variant_new("(v)", g_variant_new_string("x"))))},
        {"not boxed", GlibRef<GVariant>::adopt(g_variant_ref_sink(g_variant_new("(s)", "x")))},
        {"windows of another type",
         GlibRef<GVariant>::adopt(g_variant_ref_sink(g_variant_new("(v)", g_variant_new_parsed("{'/w/1': 'x'}"))))},
        {"beyond the size the program reads", getReply({crowded})},
        {"more windows than the program reads", getReply(manyWindows)},
        {"more locations than the program reads", getReply({{"/w/2", {"file:///b"}}, manyLocations})},
        {"no reply", {}},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        // An oversized reply is refused as a whole, not cut down to the part that would fit.
        EXPECT_EQ(openWindowsFromGetReply(row.reply.get()), std::nullopt);
    }
}

}  // namespace
}  // namespace tvl
