#pragma once

#include <functional>

#include "glib_session/glib_ref.hpp"

namespace tvl {

// SIGINT and SIGTERM, handled inside the default main context's loop rather
// than in a signal handler, so that ending the program on them takes the same
// path as the quit command.
class GlibTerminationSignals {
public:
    explicit GlibTerminationSignals(std::function<void()> onSignal);
    GlibTerminationSignals(const GlibTerminationSignals&) = delete;
    GlibTerminationSignals& operator=(const GlibTerminationSignals&) = delete;

private:
    void received();
    AttachedSource watch(int signal);
    static gboolean onSignal(gpointer self) noexcept;

    std::function<void()> handler;
    AttachedSource interrupt;
    AttachedSource termination;
};

}  // namespace tvl
