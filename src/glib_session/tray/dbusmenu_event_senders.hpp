#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The tray menu's events (com.canonical.dbusmenu Event and EventGroup) as
// they come: each peer may send so many a second, and each event let through
// gets a tag that tells, when libdbusmenu reports the click, which peer sent
// it. Admitted on GDBus's thread, asked on the main context: it locks. Times
// are a monotonic clock's microseconds.
class DbusmenuEventSenders {
public:
    // Far more than a host sends while the user moves over the menu and clicks.
    static constexpr std::size_t kMostEventsPerSecond = 100;
    // Peers counted within one second; past that, events of others wait for the next.
    static constexpr std::size_t kMostSenders = 32;
    // Events remembered for the click they may bring, newest first.
    static constexpr std::size_t kRemembered = 64;

    // A tag for `count` events from `sender` arriving at `nowUs`, or nothing
    // when that would take the sender past its share of this second.
    std::optional<std::uint32_t> admit(std::string_view sender, std::size_t count, std::int64_t nowUs);
    // The peer that sent the events tagged `tag`; empty once too many have come since.
    std::string senderOf(std::uint32_t tag) const;

private:
    struct Share {
        std::string sender;
        std::size_t count = 0;
    };
    struct Tagged {
        std::uint32_t tag = 0;
        std::string sender;
    };

    mutable std::mutex mutex;
    std::int64_t secondStart = 0;
    std::array<Share, kMostSenders> shares{};
    std::uint32_t lastTag = 0;
    std::array<Tagged, kRemembered> tagged{};
};

}  // namespace tvl
