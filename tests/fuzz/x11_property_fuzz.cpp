// A GetProperty reply from the X server, as libxcb hands it to the window
// lookup: the first byte bounds the items asked for, the rest is the reply.
// libxcb makes sure that a reply holds the 4-byte units its length names,
// so the length is set to what the input holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "linux/file_manager/front_file_manager_window.hpp"
#include "linux/x11/x11_property.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* xcb = tvl::xcbLibrary();
    if (size == 0 || xcb == nullptr) return 0;
    const std::size_t maxItems = data[0];
    const std::size_t replyBytes = size - 1;
    std::vector<std::uint32_t> units(8 + (replyBytes > 32 ? (replyBytes - 32 + 3) / 4 : 0));
    std::memcpy(units.data(), data + 1, replyBytes);
    auto& reply = *reinterpret_cast<xcb_get_property_reply_t*>(units.data());
    reply.length = static_cast<std::uint32_t>(units.size() - 8);
    const auto property = tvl::propertyFromReply(reply, *xcb);
    if (!property) return 0;
    // The value lies inside the reply, after its header.
    const auto* value = reinterpret_cast<const char*>(units.data() + 8);
    if (property->value.data() != value || property->value.size() > std::size_t{reply.length} * 4) std::abort();

    const auto words = tvl::propertyWords(*property, property->type, maxItems);
    if (words && (words->size() > maxItems || words->size() * 4 != property->value.size())) std::abort();
    const auto text = tvl::propertyText(*property, property->type);
    if (text && *text != property->value) std::abort();

    // Whatever the server said, a window counts only when the reply lists it.
    if (text) {
        const tvl::X11ClientWindow window{.id = 1, .busName = ":1.1", .objectPath = *text, .hidden = false};
        const tvl::X11WindowStack desktop{.active = window, .stacking = {window}};
        const auto front = tvl::frontFileManagerWindow(desktop, ":1.1", {{"/w/1", {"file:///a"}}});
        if (front && *front != "/w/1") std::abort();
    }
    return 0;
}
