// A stand-in for the Wayland compositor, as much as ending a startup needs,
// on libwayland-server: it listens at SOCKET, lists wl_compositor and (unless
// told otherwise) gtk_shell1 in its registry, answers every sync, and appends
// the startup id of every gtk_shell1.set_startup_id to RECORD, one line each.
//
//   tovelin_fake_wayland_compositor SOCKET RECORD [without-gtk-shell]
//
// Standard output says "ready" once it listens. It serves until SIGTERM.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fakes/fake_peer.hpp"
#include "gtk_shell1_startup-server-protocol.h"

namespace {

struct Compositor {
    std::string record;
};

void getGtkSurface(wl_client* /*client*/, wl_resource* resource) {
    wl_resource_post_error(resource, WL_DISPLAY_ERROR_INVALID_METHOD, "not offered here");
}

void setStartupId(wl_client* /*client*/, wl_resource* resource, const char* startupId) {
    const auto* compositor = static_cast<const Compositor*>(wl_resource_get_user_data(resource));
    tvl::test::appendLine(compositor->record, startupId != nullptr ? startupId : "");
}

constexpr struct gtk_shell1_interface kShell { .get_gtk_surface = getGtkSurface, .set_startup_id = setStartupId };

void bindShell(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &gtk_shell1_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &kShell, data, nullptr);
}

// Listed, never used: a registry with only gtk_shell1 in it is no compositor's.
void bindCompositor(wl_client* client, void* /*data*/, std::uint32_t version, std::uint32_t id) {
    if (wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id) == nullptr) {
        wl_client_post_no_memory(client);
    }
}

int listenAt(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        return -1;
    }
    return listener;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tovelin_fake_wayland_compositor SOCKET RECORD [without-gtk-shell]\n", stderr);
        return 2;
    }
    Compositor compositor{argv[2]};
    const bool offersShell = !(argc > 3 && std::string{argv[3]} == "without-gtk-shell");
    wl_display* display = wl_display_create();
    const int listener = listenAt(argv[1]);
    if (display == nullptr || listener < 0 || wl_display_add_socket_fd(display, listener) != 0) return 1;
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, bindCompositor);
    if (offersShell) wl_global_create(display, &gtk_shell1_interface, 1, &compositor, bindShell);
    tvl::test::say("ready");
    wl_display_run(display);
    return 0;
}
