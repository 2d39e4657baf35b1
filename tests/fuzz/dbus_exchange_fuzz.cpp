// The login and a call's reply over a real socket, with the bus's side
// written by the input: the first byte holds flags, the rest is chunks (a
// length byte, then that many bytes), each written on its own so that
// messages arrive split and interleaved as the input has them. Checked: the
// call ends by its deadline, takes only a reply to its own serial, and
// leaves no descriptor open.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <variant>

#include "linux/dbus/dbus_wire_connection.hpp"
#include "linux/file_manager/open_windows_reply.hpp"

namespace {

using namespace std::chrono_literals;

// Hello, then the GetNameOwner sent with the call, then the call.
constexpr std::uint32_t kCallSerial = 3;
// Flag: the bus keeps the connection open after its last chunk, so the call
// can end only at its deadline, kept short to keep runs fast.
constexpr std::uint8_t kKeepOpen = 0x1;
constexpr auto kShortDeadline = 20ms;
constexpr auto kLongDeadline = 5s;
// What a slow machine may add to a deadline before it counts as overrun.
constexpr auto kSlack = 2s;

int openDescriptors() {
    int count = 0;
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) std::abort();
    while (::readdir(directory) != nullptr) ++count;
    ::closedir(directory);
    return count;
}

// A listening socket in the abstract namespace, one per process.
class Listener {
public:
    Listener() : name{"tvl-fuzz-exchange-" + std::to_string(::getpid())} {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
            std::abort();
        }
    }
    ~Listener() { ::close(fd); }
    const std::string name;
    int fd = -1;
};

void writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const auto written = ::send(fd, data, size, MSG_NOSIGNAL);
        // The client has gone: the rest has no reader.
        if (written <= 0) return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Listener listener;
    if (size == 0) return 0;
    const bool keepOpen = (data[0] & kKeepOpen) != 0;
    const int descriptorsBefore = openDescriptors();

    auto connection = tvl::DbusWireConnection::connect({{.name = listener.name, .abstract = true}});
    if (!connection) std::abort();
    const int bus = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (bus < 0) std::abort();
    std::thread peer{[bus, keepOpen, chunks = data + 1, left = size - 1]() mutable {
        while (left > 0) {
            const std::size_t length = std::min<std::size_t>(chunks[0], left - 1);
            writeAll(bus, chunks + 1, length);
            chunks += 1 + length;
            left -= 1 + length;
            std::this_thread::yield();
        }
        if (!keepOpen) ::shutdown(bus, SHUT_WR);
    }};

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + (keepOpen ? std::chrono::milliseconds{kShortDeadline} : kLongDeadline);
    const auto result = connection->call(tvl::openWindowsQuery(), deadline);
    if (std::chrono::steady_clock::now() > deadline + kSlack) std::abort();
    if (const auto* reply = std::get_if<tvl::DbusMessage>(&result)) {
        if (reply->replySerial != kCallSerial || reply->sender.empty()) std::abort();
        if (!reply->is(tvl::DbusMessageType::methodReturn) && !reply->is(tvl::DbusMessageType::error)) std::abort();
        static_cast<void>(tvl::openWindowsFromReply(*reply));
    } else if (!connection->closed() && std::get<tvl::DbusFailure>(result) != tvl::DbusFailure::oversized) {
        // Only a reply too large to take fails the call and keeps the connection.
        std::abort();
    }

    // Gone first, so that a peer still writing finds no reader and stops.
    connection.reset();
    peer.join();
    ::close(bus);
    if (openDescriptors() != descriptorsBefore) std::abort();
    return 0;
}
