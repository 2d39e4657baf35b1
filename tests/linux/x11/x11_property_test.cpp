/*
 * Builds GetProperty replies in memory and checks them in two stages. propertyFromReply refuses a
 * reply whose header is unsound or claims more than is there; propertyWords and propertyText then
 * yield nothing for a sound one whose type or format is not what they want. The replies are made
 * by hand, but libxcb must be loadable, or the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "linux/x11/x11_property.hpp"

namespace tvl {
namespace {

constexpr std::uint32_t kWindow = 33;
// propertyText is told which type to expect, so this number only has to agree between the reply
// and that call.
constexpr std::uint32_t kUtf8 = 300;

// A GetProperty reply as libxcb hands it over: host byte order, the value
// padded to 4 bytes and counted in `length`, in memory aligned as libxcb's.
struct Reply {
    std::vector<std::uint32_t> units;
    // Refers into `units`, so the Reply must outlive the reference.
    const xcb_get_property_reply_t& get() const {
        return *reinterpret_cast<const xcb_get_property_reply_t*>(units.data());
    }
};

// `items` goes into the header as given, unchecked against `value`, which is how a row claims more
// than it holds.
Reply reply(std::uint8_t format, std::uint32_t type, std::string value, std::uint32_t items,
            std::uint32_t bytesAfter = 0, std::uint8_t responseType = 1) {
    while (value.size() % 4 != 0) value.push_back('\0');
    // The header fills 8 units of 4 bytes and the value follows: ":1.42" is padded from 5 to 8
    // bytes, making 10 units and a `length` of 2.
    Reply made{std::vector<std::uint32_t>(8 + value.size() / 4)};
    xcb_get_property_reply_t header{};
    header.response_type = responseType;
    header.format = format;
    header.length = static_cast<std::uint32_t>(value.size() / 4);
    header.type = type;
    header.bytes_after = bytesAfter;
    header.value_len = items;
    std::memcpy(made.units.data(), &header, sizeof header);
    if (!value.empty()) std::memcpy(made.units.data() + 8, value.data(), value.size());
    return made;
}

// The items' bytes in host order, as the reply carries them.
std::string words(std::vector<std::uint32_t> items) {
    std::string bytes(items.size() * 4, '\0');
    if (!items.empty()) std::memcpy(bytes.data(), items.data(), bytes.size());
    return bytes;
}

TEST(X11Property, ReadsWindowListsAndTextsWithinWhatTheReplyHolds) {
    const auto* xcb = xcbLibrary();
    if (xcb == nullptr) GTEST_SKIP() << "libxcb.so.1 cannot be loaded (Debian package libxcb1)";
    struct Row {
        const char* name;
        Reply reply;
        // Whether propertyFromReply accepts the reply at all.
        bool read;
        // An empty list is a valid answer and differs from nullopt, which means the property is
        // not a readable window list.
        std::optional<std::vector<std::uint32_t>> windows;
        std::optional<std::string> text;
    };
    const std::optional<std::vector<std::uint32_t>> none;
    // Two 16-bit items fill exactly the one unit present, so that reply is sound, yet it gives no
    // windows because those take 32-bit items.
    const Row rows[] = {
        {"a window list", reply(32, kWindow, words({5, 7, 9}), 3), true, std::vector<std::uint32_t>{5, 7, 9},
         std::nullopt},
        {"an empty window list", reply(32, kWindow, "", 0), true, std::vector<std::uint32_t>{}, std::nullopt},
        {"a text, its padding not part of it", reply(8, kUtf8, "/w/1", 4), true, none, "/w/1"},
        {"a text of five bytes", reply(8, kUtf8, ":1.42", 5), true, none, ":1.42"},
        {"no such property", reply(0, 0, "", 0), true, none, std::nullopt},
        {"16-bit items", reply(16, kWindow, words({5}), 2), true, none, std::nullopt},
        {"a list of another type", reply(32, 4, words({5}), 1), true, none, std::nullopt},
        {"a text of another type", reply(8, 31, "/w/1", 4), true, none, std::nullopt},
        {"a text in 32-bit items", reply(32, kUtf8, "/w/1", 1), true, none, std::nullopt},
        {"more of the property left unread", reply(8, kUtf8, "/w/1", 4, 8), false, none, std::nullopt},
        {"more items claimed than the reply holds", reply(32, kWindow, words({5}), 2), false, none, std::nullopt},
        {"a huge claim", reply(32, kWindow, words({5}), 0xFFFFFFFFU), false, none, std::nullopt},
        // 0x40000001 items of 4 bytes: 4 bytes once counted in 32 bits.
        {"a claim that wraps round", reply(32, kWindow, words({5}), 0x40000001U), false, none, std::nullopt},
        {"a format that does not exist", reply(24, kWindow, words({5}), 1), false, none, std::nullopt},
        {"an error, not a reply", reply(32, kWindow, words({5}), 1, 0, 0), false, none, std::nullopt},
        {"more windows than asked for", reply(32, kWindow, words({1, 2, 3, 4, 5}), 5), true, none, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto property = propertyFromReply(row.reply.get(), *xcb);
        EXPECT_EQ(property.has_value(), row.read);
        // The limit is 4 words: a list of five yields nothing instead of its first four. Both
        // readers run on each accepted property, so a text must also fail as a window list and the
        // reverse.
        EXPECT_EQ(property ? propertyWords(*property, kWindow, 4) : std::nullopt, row.windows);
        EXPECT_EQ(property ? propertyText(*property, kUtf8) : std::nullopt, row.text);
    }
}

}  // namespace
}  // namespace tvl
