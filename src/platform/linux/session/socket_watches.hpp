#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tvl {

// What a watched socket came to: something to read (or a hang-up, which the
// read shows), or the time allowed ran out.
enum class SocketEvent { readable, timedOut };

// A wait for one socket on the main loop; dropping it ends the wait.
class SocketWatch {
public:
    virtual ~SocketWatch() = default;
};

// Waits for sockets on the main loop, so that a call in flight holds no thread.
class SocketWatches {
public:
    virtual ~SocketWatches() = default;
    // `seen` runs on the main thread each time `socket` can be read, and
    // once when `timeout` has passed, until the watch is dropped, which
    // `seen` itself may do.
    virtual std::unique_ptr<SocketWatch> watchReadable(int socket, std::chrono::milliseconds timeout,
                                                       std::function<void(SocketEvent)> seen) = 0;
};

}  // namespace tvl
