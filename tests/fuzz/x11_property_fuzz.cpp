// A GetProperty reply from the X server, as libxcb hands it to the window
// lookup: the first byte bounds the items asked for, the rest is the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "linux/file_manager/front_file_manager_window.hpp"
#include "linux/file_manager/x11_property.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t maxItems = data[0];
    const std::string_view reply{reinterpret_cast<const char*>(data) + 1, size - 1};
    const auto property = tvl::propertyFromReply(reply);
    if (!property) return 0;
    // The value lies inside the reply, after its header.
    if (property->value.data() != reply.data() + 32 || property->value.size() > reply.size() - 32) std::abort();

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
