/*
 * Checks that completing a startup reports failure when no compositor answers, and how the socket
 * path is put together from the display name and the runtime folder.
 */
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

TEST(WaylandStartupCompletion, EndsWithinItsBudgetWhereNoCompositorAnswers) {
    const test::TemporaryDirectory root;
    const std::string path = root / "silent";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Only the path's own bytes are copied; the zeroed address supplies the NUL behind them, so
    // the path has to be shorter than sun_path.
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    EXPECT_FALSE(completeStartupOnWayland(root / "nobody", "token", std::chrono::milliseconds{200}));
    // Accepted by the kernel, never read: only the budget ends the wait.
    EXPECT_FALSE(completeStartupOnWayland(path, "token", std::chrono::milliseconds{50}));
    ::close(listener);

    // A relative name needs the runtime folder and an absolute one stands alone; with no name, or
    // a relative one and no folder, the path is empty.
    EXPECT_EQ(waylandSocketPath("wayland-1", "/run/user/1"), "/run/user/1/wayland-1");
    EXPECT_EQ(waylandSocketPath("/tmp/w", nullptr), "/tmp/w");
    EXPECT_EQ(waylandSocketPath(nullptr, "/run/user/1"), "");
    EXPECT_EQ(waylandSocketPath("wayland-1", nullptr), "");
}

}  // namespace
}  // namespace tvl
