#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tvl {

// A wait on the main loop; dropping it ends the wait.
class MainLoopWait {
public:
    virtual ~MainLoopWait() = default;
};

// Waits on the main loop, so that a call in flight holds no thread. Each
// callback runs on the main thread, and may drop its own wait.
class MainLoopWaits {
public:
    virtual ~MainLoopWaits() = default;
    // `readable` runs each time `socket` can be read (or has hung up, which
    // the read shows), until the wait is dropped. Meant to be kept: the loop
    // wakes to take a socket in and to let it go.
    virtual std::unique_ptr<MainLoopWait> whenReadable(int socket, std::function<void()> readable) = 0;
    // `due` runs once, `timeout` from now, unless the wait is dropped before.
    virtual std::unique_ptr<MainLoopWait> after(std::chrono::milliseconds timeout, std::function<void()> due) = 0;
};

}  // namespace tvl
