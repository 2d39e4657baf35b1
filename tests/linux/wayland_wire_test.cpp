/*
 * Feeds raw message bytes, well-formed and deliberately broken, to the Wayland splitter and
 * argument reader. The wire tests share globals(), which reads every message as an integer
 * followed by a string and records what it got, so an unreadable argument shows up as a value to
 * compare. The last test leaves the wire format for the wait on a silent socket and the choice of
 * its path.
 */
#include "glib_session/startup/wayland_wire.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "glib_session/startup/wayland_startup_completion.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

// `interface` owns its text, so an entry stays valid after the bytes it was read from, often a
// temporary, are gone.
struct Read {
    std::uint32_t object;
    std::uint16_t opcode;
    std::uint32_t name;
    std::string interface;
};

// `taken` receives the splitter's own result: the number of bytes used up by whole messages, or
// nothing when a header is impossible.
std::vector<Read> globals(std::string_view bytes, std::optional<std::size_t>* taken = nullptr) {
    std::vector<Read> found;
    const auto result = wayland::splitMessages(bytes, [&](const wayland::Message& message) {
        wayland::ArgumentReader arguments{message.arguments};
        // Arguments carry no names on the wire and are read in sequence, so the integer has to
        // come before the string.
        const auto name = arguments.uint();
        const auto interface = arguments.string();
        found.push_back({message.object, message.opcode, name.value_or(0),
                         interface ? std::string{*interface} : std::string{"(none)"}});
    });
    if (taken != nullptr) *taken = result;
    return found;
}

TEST(WaylandWire, MessagesRoundTripAndOnlyWholeOnesAreTaken) {
    const auto first = wayland::message(2, 0, wayland::Arguments{}.uint(7).string("gtk_shell1").uint(5));
    const auto second = wayland::message(3, 0, wayland::Arguments{}.uint(1).string("abc"));
    // Length with the NUL, padded to four bytes: 12 for "gtk_shell1", 4 for "abc".
    EXPECT_EQ(first.size(), 8U + 4U + 4U + 12U + 4U);
    EXPECT_EQ(second.size(), 8U + 4U + 4U + 4U);

    std::optional<std::size_t> taken;
    // Ten of the second message's 20 bytes: its header is complete and announces 20, so the
    // splitter must stop before it and report 32, the size of the first.
    const auto read = globals(first + second.substr(0, 10), &taken);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(taken, first.size()) << "the half message waits for the rest";
    EXPECT_EQ(read[0].object, 2U);
    EXPECT_EQ(read[0].name, 7U);
    EXPECT_EQ(read[0].interface, "gtk_shell1");
    EXPECT_EQ(globals(first + second).back().interface, "abc");
}

TEST(WaylandWire, RefusesImpossibleHeadersAndBrokenStrings) {
    // Two words in host byte order: the object, then the size in the upper 16 bits and the opcode
    // in the lower. The size includes these 8 bytes.
    const auto header = [](std::uint32_t object, std::uint32_t sizeAndOpcode) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &object, 4);
        std::memcpy(bytes.data() + 4, &sizeAndOpcode, 4);
        return bytes;
    };
    std::optional<std::size_t> taken;
    globals(header(2, 4U << 16), &taken);
    EXPECT_FALSE(taken) << "smaller than its own header";
    // 16 bytes are present for the 13 claimed, so the refusal is due to the size itself and not to
    // missing bytes.
    globals(header(2, 13U << 16) + std::string(8, 'x'), &taken);
    EXPECT_FALSE(taken) << "not a multiple of four";

    struct Row {
        const char* name;
        std::string arguments;
    };
    const auto uint = [](std::uint32_t value) { return std::string{reinterpret_cast<const char*>(&value), 4}; };
    // Each row begins with a valid integer, so only the string can fail. Its length counts the
    // NUL: 4 with "abcd" fills the four bytes but ends in 'd'.
    const Row rows[] = {
        {"no NUL at its end", uint(1) + uint(4) + "abcd"},
        {"a NUL inside", uint(1) + uint(4) + std::string{"a\0b\0", 4}},
        {"longer than the message", uint(1) + uint(400) + "abcd"},
        {"a null string", uint(1) + uint(0)},
        {"cut before its length", uint(1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The size matches the bytes present, 8 + 4 = 12 for the shortest row, so the splitter
        // still delivers the message and the string reader alone does the refusing.
        const auto sizeAndOpcode = static_cast<std::uint32_t>((8 + row.arguments.size()) << 16);
        const auto read = globals(header(2, sizeAndOpcode) + row.arguments);
        ASSERT_EQ(read.size(), 1U);
        EXPECT_EQ(read[0].interface, "(none)");
    }
}

TEST(WaylandStartupCompletion, EndsWithinItsBudgetWhereNoCompositorAnswers) {
    const test::TemporaryDirectory root;
    const std::string path = root / "silent";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    // Nothing is bound to this path, so the attempt has no listener to reach.
    EXPECT_FALSE(completeStartupOnWayland(root / "nobody", "token", std::chrono::milliseconds{200}));
    // Accepted by the kernel, never read: only the budget ends the wait.
    EXPECT_FALSE(completeStartupOnWayland(path, "token", std::chrono::milliseconds{50}));
    ::close(listener);

    EXPECT_EQ(waylandSocketPath("wayland-1", "/run/user/1"), "/run/user/1/wayland-1");
    EXPECT_EQ(waylandSocketPath("/tmp/w", nullptr), "/tmp/w");
    EXPECT_EQ(waylandSocketPath(nullptr, "/run/user/1"), "");
    EXPECT_EQ(waylandSocketPath("wayland-1", nullptr), "");
}

}  // namespace
}  // namespace tvl
