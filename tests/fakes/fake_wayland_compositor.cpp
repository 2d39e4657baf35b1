// A stand-in for the Wayland compositor, as much as ending a startup needs:
// it listens at SOCKET, lists wl_compositor and (unless told otherwise)
// gtk_shell1 in its registry, answers every sync, and appends the startup
// id of every gtk_shell1.set_startup_id to RECORD, one line each.
//
//   tovelin_fake_wayland_compositor SOCKET RECORD [without-gtk-shell]
//
// Standard output says "ready" once it listens. Clients are served one at a
// time, until SIGTERM.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "glib_session/startup/wayland_wire.hpp"
#include "fakes/fake_peer.hpp"

namespace {

namespace wl = tvl::wayland;

constexpr std::uint32_t kShellGlobal = 2;
constexpr std::uint16_t kDisplayDeleteId = 1;

struct Compositor {
    std::string record;
    bool offersShell = true;
};

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

void serve(const Compositor& compositor, int fd) {
    std::map<std::uint32_t, std::string> objects{{wl::kDisplay, "wl_display"}};
    std::string pending;
    bool broken = false;
    char buffer[4096];
    for (;;) {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::string replies;
        const auto taken = wl::splitMessages(pending, [&](const wl::Message& message) {
            wl::ArgumentReader arguments{message.arguments};
            const auto& interface = objects[message.object];
            if (interface == "wl_display" && message.opcode == wl::kDisplayGetRegistry) {
                const auto registry = arguments.uint().value_or(0);
                objects[registry] = "wl_registry";
                replies += wl::message(registry, wl::kRegistryGlobal,
                                       wl::Arguments{}.uint(1).string("wl_compositor").uint(4));
                if (compositor.offersShell) {
                    replies += wl::message(registry, wl::kRegistryGlobal,
                                           wl::Arguments{}.uint(kShellGlobal).string(wl::kGtkShell).uint(5));
                }
            } else if (interface == "wl_display" && message.opcode == wl::kDisplaySync) {
                const auto callback = arguments.uint().value_or(0);
                replies += wl::message(callback, wl::kCallbackDone, wl::Arguments{}.uint(0));
                replies += wl::message(wl::kDisplay, kDisplayDeleteId, wl::Arguments{}.uint(callback));
            } else if (interface == "wl_registry" && message.opcode == wl::kRegistryBind) {
                const auto name = arguments.uint();
                const auto bound = arguments.string();
                arguments.uint();
                const auto id = arguments.uint();
                if (name && bound && id) objects[*id] = std::string{*bound};
            } else if (interface == wl::kGtkShell && message.opcode == wl::kGtkShellSetStartupId) {
                if (const auto token = arguments.string()) tvl::test::appendLine(compositor.record, std::string{*token});
            } else {
                broken = true;
            }
        });
        if (!taken || broken || !sendAll(fd, replies)) return;
        pending.erase(0, *taken);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tovelin_fake_wayland_compositor SOCKET RECORD [without-gtk-shell]\n", stderr);
        return 2;
    }
    const Compositor compositor{argv[2], !(argc > 3 && std::string{argv[3]} == "without-gtk-shell")};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(argv[1]);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        return 1;
    }
    tvl::test::say("ready");
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        serve(compositor, client);
        ::close(client);
    }
}
