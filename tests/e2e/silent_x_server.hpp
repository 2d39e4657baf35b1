#pragma once

#include <string>

namespace tvl::e2e {

// A listening socket where an X server would be that accepts connections
// (the kernel completes them) and never greets: a server that hangs.
class SilentXServer {
public:
    SilentXServer();
    ~SilentXServer();
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;

    // ":N", or empty when no display number could be had.
    std::string display;

    // Whether a client has connected and is waiting to be greeted.
    bool hasBeenCalled() const;

private:
    int socket = -1;
};

}  // namespace tvl::e2e
