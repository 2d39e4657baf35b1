#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The Wayland wire format, as much of it as completing a startup needs:
// each message a header (object id, then size << 16 | opcode, in the host's
// byte order) and 32-bit arguments, strings with their length (the NUL
// included) and padded to four bytes. Requests and events look the same.
namespace wayland {

inline constexpr std::uint32_t kDisplay = 1;
inline constexpr std::uint16_t kDisplaySync = 0;
inline constexpr std::uint16_t kDisplayGetRegistry = 1;
inline constexpr std::uint16_t kDisplayError = 0;
inline constexpr std::uint16_t kRegistryBind = 0;
inline constexpr std::uint16_t kRegistryGlobal = 0;
inline constexpr std::uint16_t kCallbackDone = 0;
// gtk_shell1, GNOME's: set_startup_id ends the startup sequence of that id.
inline constexpr const char* kGtkShell = "gtk_shell1";
inline constexpr std::uint16_t kGtkShellSetStartupId = 1;

// A message's arguments, built in order.
class Arguments {
public:
    Arguments& uint(std::uint32_t value);
    Arguments& string(std::string_view text);
    const std::string& bytes() const { return data; }

private:
    std::string data;
};

std::string message(std::uint32_t object, std::uint16_t opcode, const Arguments& arguments);

struct Message {
    std::uint32_t object;
    std::uint16_t opcode;
    std::string_view arguments;
};

// Calls `each` for every whole message at the start of `bytes`; answers how
// many bytes they took, or nothing when a header is impossible (shorter
// than itself, or a size not a multiple of four), after which the stream
// cannot be read on.
std::optional<std::size_t> splitMessages(std::string_view bytes, const std::function<void(const Message&)>& each);

// Reads arguments in order; a read past the end, or a string without its
// NUL or with another before it, answers nothing.
class ArgumentReader {
public:
    explicit ArgumentReader(std::string_view arguments) : rest{arguments} {}
    std::optional<std::uint32_t> uint();
    std::optional<std::string_view> string();

private:
    std::string_view rest;
};

}  // namespace wayland

}  // namespace tvl
