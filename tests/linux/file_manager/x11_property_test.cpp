/*
 * Feeds hand-built GetProperty replies to the property readers and checks that they return only
 * what the bytes really hold. propertyFromReply() turns the raw reply into a property or refuses
 * it, then propertyWords() and propertyText() each require their own type and format. Each row
 * goes through both, so a good window list also shows that the text reader turns it down.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "linux/file_manager/x11_property.hpp"

namespace tvl {
namespace {

constexpr std::uint32_t kWindow = 33;
// propertyText() is told which type to expect, so this number only has to agree between reply and
// call.
constexpr std::uint32_t kUtf8 = 300;

// A GetProperty reply as libxcb hands it over: host byte order, the value
// padded to 4 bytes and counted in `length`.
std::string reply(std::uint8_t format, std::uint32_t type, std::string value, std::uint32_t items,
                  std::uint32_t bytesAfter = 0) {
    // The header is 32 bytes. A first byte of 1 marks a reply and 0 an error, which is why the
    // all-zero row is refused.
    std::string bytes(32, '\0');
    bytes[0] = 1;
    bytes[1] = static_cast<char>(format);
    const auto put = [&](std::size_t offset, std::uint32_t word) { std::memcpy(bytes.data() + offset, &word, 4); };
    while (value.size() % 4 != 0) value.push_back('\0');
    // Length counts padded 4-byte units, whereas the item count ignores padding: ":1.42" is 5
    // bytes padded to 8, so length is 2 and items 5.
    put(4, static_cast<std::uint32_t>(value.size() / 4));
    put(8, type);
    put(12, bytesAfter);
    put(16, items);
    return bytes + value;
}

std::string words(std::vector<std::uint32_t> items) {
    std::string bytes(items.size() * 4, '\0');
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!items.empty()) std::memcpy(bytes.data(), items.data(), bytes.size());
    return bytes;
}

TEST(X11Property, ReadsWindowListsAndTextsWithinWhatTheReplyHolds) {
    struct Row {
        const char* name;
        std::string reply;
        std::optional<std::vector<std::uint32_t>> windows;
        std::optional<std::string> text;
    };
    // Anything incomplete is refused whole instead of cut down: 8 bytes left unread, two items
    // claimed where one is held, or five windows against a limit of four.
    const Row rows[] = {
        {"a window list", reply(32, kWindow, words({5, 7, 9}), 3), std::vector<std::uint32_t>{5, 7, 9}, std::nullopt},
        {"an empty window list", reply(32, kWindow, "", 0), std::vector<std::uint32_t>{}, std::nullopt},
        {"a text, its padding not part of it", reply(8, kUtf8, "/w/1", 4), std::nullopt, "/w/1"},
        {"a text of five bytes", reply(8, kUtf8, ":1.42", 5), std::nullopt, ":1.42"},
        {"no such property", reply(0, 0, "", 0), std::nullopt, std::nullopt},
        {"a list of another type", reply(32, 4, words({5}), 1), std::nullopt, std::nullopt},
        {"a text of another type", reply(8, 31, "/w/1", 4), std::nullopt, std::nullopt},
        {"a text in 32-bit items", reply(32, kUtf8, "/w/1", 1), std::nullopt, std::nullopt},
        {"more of the property left unread", reply(8, kUtf8, "/w/1", 4, 8), std::nullopt, std::nullopt},
        {"more items claimed than the reply holds", reply(32, kWindow, words({5}), 2), std::nullopt, std::nullopt},
        {"a huge claim", reply(32, kWindow, words({5}), 0xFFFFFFFFU), std::nullopt, std::nullopt},
        {"a format that does not exist", reply(24, kWindow, words({5}), 1), std::nullopt, std::nullopt},
        {"an error, not a reply", std::string(32, '\0'), std::nullopt, std::nullopt},
        {"shorter than a reply's header", reply(32, kWindow, "", 0).substr(0, 31), std::nullopt, std::nullopt},
        {"more windows than asked for", reply(32, kWindow, words({1, 2, 3, 4, 5}), 5), std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto property = propertyFromReply(row.reply);
        // A reply refused at the first step counts as nullopt for both readers, so a row does not
        // show which step refused it.
        EXPECT_EQ(property ? propertyWords(*property, kWindow, 4) : std::nullopt, row.windows);
        EXPECT_EQ(property ? propertyText(*property, kUtf8) : std::nullopt, row.text);
    }
}

}  // namespace
}  // namespace tvl
