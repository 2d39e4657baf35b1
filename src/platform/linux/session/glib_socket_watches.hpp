#pragma once

#include <glib.h>

#include "platform/linux/session/socket_watches.hpp"

namespace tvl {

// Socket watches as sources on a main context (the default one unless told otherwise).
class GlibSocketWatches final : public SocketWatches {
public:
    explicit GlibSocketWatches(GMainContext* context = nullptr) : context{context} {}

    std::unique_ptr<SocketWatch> watchReadable(int socket, std::chrono::milliseconds timeout,
                                               std::function<void(SocketEvent)> seen) override;

private:
    GMainContext* const context;
};

}  // namespace tvl
