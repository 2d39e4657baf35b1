#include "glib_session/tray/dbusmenu_event_senders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tvl {
namespace {

constexpr std::int64_t kSecond = 1'000'000;
constexpr auto kShare = DbusmenuEventSenders::kMostEventsPerSecond;

TEST(DbusmenuEventSenders, LetsEachPeerItsShareOfASecondAndTellsWhoSentEach) {
    DbusmenuEventSenders senders;
    // A flood from one peer: its share goes through, the rest of the second is refused.
    std::optional<std::uint32_t> last;
    for (std::size_t event = 0; event < kShare; ++event) {
        last = senders.admit(":1.66", 1, 10);
        ASSERT_TRUE(last.has_value()) << event;
    }
    EXPECT_EQ(senders.admit(":1.66", 1, kSecond - 1), std::nullopt);
    EXPECT_EQ(senders.senderOf(*last), ":1.66");
    // The host's click still goes through, tagged as its own.
    const auto host = senders.admit(":1.5", 1, kSecond - 1);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(senders.senderOf(*host), ":1.5");
    // A group counts as its events.
    EXPECT_EQ(senders.admit(":1.5", kShare, kSecond - 1), std::nullopt);
    // The next second, a new share.
    EXPECT_TRUE(senders.admit(":1.66", kShare, kSecond + 10).has_value());

    // Only so many peers are counted in one second.
    for (std::size_t peer = 0; peer < DbusmenuEventSenders::kMostSenders; ++peer) {
        ASSERT_TRUE(senders.admit(":2." + std::to_string(peer), 1, 3 * kSecond).has_value()) << peer;
    }
    EXPECT_EQ(senders.admit(":3.1", 1, 3 * kSecond), std::nullopt);

    for (std::size_t event = 0; event < DbusmenuEventSenders::kRemembered; ++event) {
        ASSERT_TRUE(senders.admit(":1.7", 1, 5 * kSecond).has_value());
    }
    // A tag unknown, or one of long ago, names no one.
    EXPECT_EQ(senders.senderOf(0), "");
    EXPECT_EQ(senders.senderOf(*host + 100000), "");
    EXPECT_EQ(senders.senderOf(*host), "") << "more events than are remembered came since";
}

}  // namespace
}  // namespace tvl
