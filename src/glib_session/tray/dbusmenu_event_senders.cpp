#include "glib_session/tray/dbusmenu_event_senders.hpp"

#include <algorithm>

namespace tvl {

namespace {

constexpr std::int64_t kSecondUs = 1'000'000;

}  // namespace

std::optional<std::uint32_t> DbusmenuEventSenders::admit(std::string_view sender, std::size_t count,
                                                         std::int64_t nowUs) {
    const std::lock_guard lock{mutex};
    if (nowUs - secondStart >= kSecondUs || nowUs < secondStart) {
        secondStart = nowUs;
        for (auto& share : shares) share = {};
    }
    auto found = std::ranges::find_if(shares, [&](const Share& share) { return share.sender == sender; });
    if (found == shares.end()) {
        found = std::ranges::find_if(shares, [](const Share& share) { return share.sender.empty(); });
        if (found == shares.end()) return std::nullopt;
        found->sender = sender;
    }
    if (count > kMostEventsPerSecond - found->count) return std::nullopt;
    found->count += count;
    // Never 0, so that no host's own timestamp of 0 reads as a tag.
    lastTag = lastTag == UINT32_MAX ? 1 : lastTag + 1;
    tagged[lastTag % kRemembered] = {.tag = lastTag, .sender = std::string{sender}};
    return lastTag;
}

std::string DbusmenuEventSenders::senderOf(std::uint32_t tag) const {
    const std::lock_guard lock{mutex};
    const auto& entry = tagged[tag % kRemembered];
    return entry.tag == tag && tag != 0 ? entry.sender : std::string{};
}

}  // namespace tvl
