#include "linux/dbus/dbus_wire_connection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>
#include <variant>

#include "linux/dbus/dbus_reader.hpp"

namespace tvl {

namespace {

// A bus answers the credentials with one short line; a longer one is not a bus.
constexpr std::size_t kMaxAuthenticationLine = 4096;
constexpr std::size_t kReadChunk = 16384;
// A call's reply is far smaller than this; see proceed().
constexpr std::size_t kMaxChunksPerProceed = 16;

DbusMethodCall helloCall() {
    return {.destination = kDbusBusName,
            .path = kDbusBusPath,
            .interface = kDbusBusInterface,
            .member = "Hello",
            .arguments = {},
            .noAutoStart = false};
}

DbusMethodCall nameOwnerCall(const std::string& name) {
    return {.destination = kDbusBusName,
            .path = kDbusBusPath,
            .interface = kDbusBusInterface,
            .member = "GetNameOwner",
            .arguments = {name},
            .noAutoStart = false};
}

// The bus's NameOwnerChanged signals of `name`: every change of owner, sent by the bus itself.
DbusMethodCall ownerNewsMatch(const std::string& name) {
    return {.destination = kDbusBusName,
            .path = kDbusBusPath,
            .interface = kDbusBusInterface,
            .member = "AddMatch",
            .arguments = {std::string{"type='signal',sender='"} + kDbusBusName + "',path='" + kDbusBusPath +
                          "',interface='" + kDbusBusInterface + "',member='NameOwnerChanged',arg0='" + name + "'"},
            .noAutoStart = false};
}

// A well-known name, whose owner is asked for; a unique name (":1.42") and
// the bus's own name answer for themselves.
bool isWellKnownName(const std::string& name) { return !name.starts_with(':') && name != kDbusBusName; }

bool isFromBus(const DbusMessage& message) { return message.sender == kDbusBusName; }

// The credentials line: a NUL first, as the protocol asks, then EXTERNAL with
// the user id, its decimal digits hex-encoded. The bus checks it against the
// socket's peer credentials.
std::string authenticationRequest() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    for (const char digit : std::to_string(::geteuid())) {
        const auto byte = static_cast<unsigned char>(digit);
        request += kHex[byte >> 4];
        request += kHex[byte & 0xF];
    }
    request += "\r\n";
    return request;
}

int connectTo(const DbusSocketAddress& address) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // An abstract name starts after a NUL; a path ends with one.
    const std::size_t room = sizeof(where.sun_path) - 1;
    if (address.name.size() > room) return -1;
    char* name = where.sun_path + (address.abstract ? 1 : 0);
    std::memcpy(name, address.name.data(), address.name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.name.size() + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return -1;
    // Non-blocking: a bus whose backlog is full counts as not there rather
    // than holding the caller.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), length) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

std::unique_ptr<DbusWireConnection> DbusWireConnection::connect(const std::vector<DbusSocketAddress>& addresses) {
    for (const auto& address : addresses) {
        const int socket = connectTo(address);
        if (socket >= 0) return std::unique_ptr<DbusWireConnection>{new DbusWireConnection{socket}};
    }
    return nullptr;
}

DbusWireConnection::~DbusWireConnection() { ::close(socket); }

DbusCallResult DbusWireConnection::call(const DbusMethodCall& call, Deadline deadline) {
    if (broken || exchange) return DbusFailure::notRunning;
    // Closed unless the exchange runs to its reply.
    broken = true;
    if (!authenticated) {
        if (const auto failure = authenticate(deadline)) return *failure;
    }
    if (const auto failure = begin(call, deadline)) return finish(*failure);
    for (;;) {
        if (auto result = takeReceived()) return finish(std::move(*result));
        if (const auto failure = receiveMore(deadline)) return finish(*failure);
    }
}

std::optional<DbusFailure> DbusWireConnection::start(const DbusMethodCall& call) {
    if (!canStartWithoutWaiting()) return DbusFailure::notRunning;
    broken = true;
    // A deadline already past: a socket that cannot take the call now is not waited for.
    if (const auto failure = begin(call, std::chrono::steady_clock::now())) {
        finish(*failure);
        return failure;
    }
    return std::nullopt;
}

std::optional<DbusCallResult> DbusWireConnection::proceed() {
    // A few chunks a time, so that a peer flooding this connection cannot
    // keep the caller here: the rest is read when it calls again.
    for (std::size_t chunks = 0; chunks < kMaxChunksPerProceed; ++chunks) {
        if (auto result = takeReceived()) return finish(std::move(*result));
        std::array<char, kReadChunk> chunk;
        const auto count = ::recv(socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (count > 0) {
            input.append(chunk.data(), static_cast<std::size_t>(count));
            // A short read has emptied the socket: what follows is waited for.
            if (static_cast<std::size_t>(count) < chunk.size()) {
                if (auto result = takeReceived()) return finish(std::move(*result));
                return std::nullopt;
            }
        } else if (count == 0) {
            return finish(DbusFailure::notRunning);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return std::nullopt;
        } else if (errno != EINTR) {
            return finish(DbusFailure::notRunning);
        }
    }
    if (auto result = takeReceived()) return finish(std::move(*result));
    return std::nullopt;
}

std::optional<DbusFailure> DbusWireConnection::begin(const DbusMethodCall& call, Deadline deadline) {
    // Whoever owns the name is asked in the same write, so that a reply
    // counts only from that peer and costs no round trip more: any peer on
    // the bus may send a reply to this connection with a serial it guessed.
    exchange = Exchange{};
    const bool wellKnown = isWellKnownName(call.destination);
    const bool keptName = wellKnown && ownerCache && ownerCache->name == call.destination;
    exchange->toCachedName = keptName;
    if (keptName && ownerCache->following && !ownerCache->owner.empty()) {
        exchange->owner = ownerCache->owner;
    } else if (wellKnown) {
        exchange->ownerSerial = takeSerial();
        pendingOutput += marshalMethodCall(nameOwnerCall(call.destination), exchange->ownerSerial);
    } else {
        exchange->owner = call.destination;
    }
    exchange->serial = takeSerial();
    pendingOutput += marshalMethodCall(call, exchange->serial);
    // Asked once, after the first call to a well-known name: that call's
    // serials stay what they would be without it.
    if (wellKnown && !ownerCache) {
        ownerCache = OwnerCache{.name = call.destination, .matchSerial = takeSerial(), .following = false, .owner = {}};
        pendingOutput += marshalMethodCall(ownerNewsMatch(call.destination), ownerCache->matchSerial);
    }
    const auto sent = send(pendingOutput, deadline);
    pendingOutput.clear();
    return sent;
}

DbusCallResult DbusWireConnection::finish(DbusCallResult result) {
    exchange.reset();
    const auto* failure = std::get_if<DbusFailure>(&result);
    // An oversized reply is read past like any other message: the stream stays in step.
    broken = failure != nullptr && *failure != DbusFailure::oversized;
    return result;
}

bool DbusWireConnection::subscribe(const std::string& rule) {
    if (!matchRequest("AddMatch", rule)) return false;
    receivesSignals = true;
    return true;
}

bool DbusWireConnection::unsubscribe(const std::string& rule) { return matchRequest("RemoveMatch", rule); }

bool DbusWireConnection::matchRequest(const char* member, const std::string& rule) {
    if (!canStartWithoutWaiting()) return false;
    const DbusMethodCall request{.destination = kDbusBusName,
                                 .path = kDbusBusPath,
                                 .interface = kDbusBusInterface,
                                 .member = member,
                                 .arguments = {rule},
                                 .noAutoStart = false};
    // Its answer comes between calls, and is passed over like any other.
    // A deadline already past: a socket that cannot take it now is not waited for.
    if (send(marshalMethodCall(request, takeSerial()), std::chrono::steady_clock::now())) {
        broken = true;
        return false;
    }
    return true;
}

DbusWireConnection::Signals DbusWireConnection::takeSignals() {
    receivedSignalBytes = 0;
    signalsBeforeReply = 0;
    return std::exchange(signals, Signals{});
}

DbusWireConnection::Signals DbusWireConnection::takeSignalsBeforeLastReply() {
    Signals before;
    const auto count = std::min(signalsBeforeReply, signals.received.size());
    for (std::size_t index = 0; index < count; ++index) {
        auto& signal = signals.received[index];
        receivedSignalBytes -=
            std::min(receivedSignalBytes, signal.body.size() + signal.path.size() + signal.interface.size() +
                                              signal.member.size() + signal.sender.size());
        before.received.push_back(std::move(signal));
    }
    signals.received.erase(signals.received.begin(), signals.received.begin() + static_cast<std::ptrdiff_t>(count));
    signalsBeforeReply = 0;
    return before;
}

std::optional<DbusWireConnection::FollowedOwner> DbusWireConnection::followedOwner() const {
    if (!ownerCache || !ownerCache->following) return std::nullopt;
    return FollowedOwner{.name = ownerCache->name, .owner = ownerCache->owner};
}

std::optional<DbusFailure> DbusWireConnection::take(DbusMessage& message, bool whole) {
    if (message.is(DbusMessageType::signal)) follow(message);
    if (message.is(DbusMessageType::signal) && receivesSignals && !isFromBus(message)) {
        // One too large to read is a signal that did not come through.
        if (!whole) {
            signals.lost = true;
            return std::nullopt;
        }
        const std::size_t size = message.body.size() + message.path.size() + message.interface.size() +
                                 message.member.size() + message.sender.size();
        if (signals.received.size() == kMaxReceivedSignals || size > kMaxReceivedSignalBytes - receivedSignalBytes) {
            signals.lost = true;
        } else {
            receivedSignalBytes += size;
            signals.received.push_back(std::move(message));
        }
        return std::nullopt;
    }
    if (!message.is(DbusMessageType::methodReturn) && !message.is(DbusMessageType::error)) return std::nullopt;
    if (helloSerial != 0 && message.replySerial == helloSerial && isFromBus(message)) {
        if (message.is(DbusMessageType::error)) return DbusFailure::notRunning;
        helloSerial = 0;
    } else if (ownerCache && ownerCache->matchSerial != 0 && message.replySerial == ownerCache->matchSerial &&
               isFromBus(message)) {
        ownerCache->matchSerial = 0;
        // Refused, it is never asked again: the owner is then asked with every call.
        ownerCache->following = message.is(DbusMessageType::methodReturn);
    } else if (!exchange) {
        // Between calls: only the bus's signals count.
    } else if (exchange->ownerSerial != 0 && message.replySerial == exchange->ownerSerial && isFromBus(message)) {
        exchange->ownerSerial = 0;
        // An error means no owner: only the bus's own error can follow.
        exchange->owner = "";
        if (message.is(DbusMessageType::methodReturn)) {
            const auto owner =
                message.signature == "s" ? DbusReader{message.body, message.bigEndian}.string() : std::nullopt;
            if (!owner) return DbusFailure::malformed;
            exchange->owner = *owner;
        }
        if (exchange->toCachedName) ownerCache->owner = exchange->owner;
    } else if (message.replySerial == exchange->serial) {
        // The bus answers the owner first, as it takes the two calls in
        // order; a reply before that is no one's to trust.
        const auto owner = exchange->ownerSerial == 0 ? std::string_view{exchange->owner} : std::string_view{};
        const bool fromNewerOwner = !exchange->newerOwner.empty() && message.sender == exchange->newerOwner;
        if (countsAsReply(message.sender, owner, message.is(DbusMessageType::error)) || fromNewerOwner) {
            if (!whole) return DbusFailure::oversized;
            exchange->reply = std::move(message);
            signalsBeforeReply = signals.received.size();
        } else if (ownerCache && !isFromBus(message)) {
            // Someone else answered: the signal of a change may have been lost, so the owner is asked afresh.
            ownerCache->owner.clear();
        }
    }
    return std::nullopt;
}

void DbusWireConnection::follow(const DbusMessage& signal) {
    if (!ownerCache || !isFromBus(signal) || signal.path != kDbusBusPath || signal.interface != kDbusBusInterface ||
        signal.member != "NameOwnerChanged" || signal.signature != "sss") {
        return;
    }
    DbusReader reader{signal.body, signal.bigEndian};
    const auto name = reader.string();
    const auto oldOwner = reader.string();
    const auto newOwner = reader.string();
    if (!name || !oldOwner || !newOwner || *name != ownerCache->name) return;
    ownerCache->owner = *newOwner;
    if (exchange && exchange->toCachedName && exchange->ownerSerial == 0) exchange->newerOwner = *newOwner;
}

std::optional<DbusCallResult> DbusWireConnection::takeReceived() {
    for (;;) {
        if (skipping > 0) {
            const auto count = std::min(skipping, input.size());
            input.erase(0, count);
            skipping -= count;
            if (skipping > 0) break;
        }
        if (input.size() < kDbusFixedHeaderSize) break;
        const auto length = dbusMessageLength(input);
        if (!length) return DbusFailure::malformed;
        std::optional<DbusFailure> failure;
        if (*length > kMaxDbusMessageSize) {
            // Any peer may send one; it costs only the reading past. Its
            // header says whether it is the reply the call waits for.
            const auto headerLength = *dbusHeaderLength(input);
            if (headerLength <= kMaxDbusMessageSize) {
                if (input.size() < headerLength) break;
                auto header = parseDbusMessageHeader(std::string_view{input}.substr(0, headerLength));
                if (!header) return DbusFailure::malformed;
                failure = take(*header, false);
            }
            skipping = *length;
        } else {
            if (input.size() < *length) break;
            auto message = parseDbusMessage(std::string_view{input}.substr(0, *length));
            input.erase(0, *length);
            if (!message) return DbusFailure::malformed;
            failure = take(*message, true);
        }
        if (failure) return *failure;
        if (exchange && exchange->reply) return std::move(*exchange->reply);
    }
    // What a large message left behind goes back once it is read.
    if (input.empty() && input.capacity() > kReadChunk * kMaxChunksPerProceed) input = std::string{};
    return std::nullopt;
}

std::optional<DbusFailure> DbusWireConnection::authenticate(Deadline deadline) {
    if (const auto failure = send(authenticationRequest(), deadline)) return failure;
    for (;;) {
        const auto end = input.find("\r\n");
        if (end != std::string::npos) {
            // "OK" and the bus's id, which this client has no use for.
            const bool accepted = input.starts_with("OK ");
            input.erase(0, end + 2);
            if (!accepted) return DbusFailure::notRunning;
            break;
        }
        if (input.size() > kMaxAuthenticationLine) return DbusFailure::notRunning;
        if (const auto failure = receiveMore(deadline)) return failure;
    }
    helloSerial = takeSerial();
    pendingOutput = "BEGIN\r\n" + marshalMethodCall(helloCall(), helloSerial);
    authenticated = true;
    return std::nullopt;
}

std::optional<DbusFailure> DbusWireConnection::send(std::string_view bytes, Deadline deadline) {
    while (!bytes.empty()) {
        // No SIGPIPE from a bus that has gone: the error says enough.
        const auto count = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const auto failure = waitFor(POLLOUT, deadline)) return failure;
        } else if (errno != EINTR) {
            return DbusFailure::notRunning;
        }
    }
    return std::nullopt;
}

std::optional<DbusFailure> DbusWireConnection::receiveMore(Deadline deadline) {
    for (;;) {
        if (const auto failure = waitFor(POLLIN, deadline)) return failure;
        std::array<char, kReadChunk> chunk;
        const auto count = ::recv(socket, chunk.data(), chunk.size(), 0);
        if (count > 0) {
            input.append(chunk.data(), static_cast<std::size_t>(count));
            return std::nullopt;
        }
        if (count == 0) return DbusFailure::notRunning;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return DbusFailure::notRunning;
    }
}

std::optional<DbusFailure> DbusWireConnection::waitFor(short events, Deadline deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return DbusFailure::timedOut;
        pollfd entry{.fd = socket, .events = events, .revents = 0};
        const auto milliseconds = std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX);
        const int ready = ::poll(&entry, 1, static_cast<int>(milliseconds));
        // A hang-up or an error shows in the read or write that follows.
        if (ready > 0) return std::nullopt;
        if (ready < 0 && errno != EINTR) return DbusFailure::notRunning;
    }
}

std::uint32_t DbusWireConnection::takeSerial() {
    if (nextSerial == 0) nextSerial = 1;
    return nextSerial++;
}

}  // namespace tvl
