// A compositor's event stream, read as the startup completion reads it: whole
// messages split off the front, each one's arguments read as a registry
// global (a number, a string, a number). Checked: the messages lie within
// the input, one after another; a string read lies within its message and
// holds no NUL of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "glib_session/startup/wayland_wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes{reinterpret_cast<const char*>(data), size};
    const char* next = bytes.data() + 8;
    const auto taken = tvl::wayland::splitMessages(bytes, [&](const tvl::wayland::Message& message) {
        if (message.arguments.data() != next) std::abort();
        next = message.arguments.data() + message.arguments.size() + 8;
        tvl::wayland::ArgumentReader arguments{message.arguments};
        arguments.uint();
        if (const auto text = arguments.string()) {
            if (text->data() < message.arguments.data() ||
                text->data() + text->size() > message.arguments.data() + message.arguments.size() ||
                text->find('\0') != std::string_view::npos) {
                std::abort();
            }
        }
        arguments.uint();
    });
    if (taken && *taken > size) std::abort();
    return 0;
}
