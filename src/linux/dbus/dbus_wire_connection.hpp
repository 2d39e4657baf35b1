#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "linux/dbus/dbus_address.hpp"
#include "linux/dbus/dbus_message.hpp"

namespace tvl {

// Why a call has no reply.
enum class DbusFailure {
    // No bus to connect to, or it refused this client or hung up on it.
    notRunning,
    // Nothing came before the deadline.
    timedOut,
    // The bus sent bytes that are not a D-Bus message.
    malformed,
    // The reply is larger than this client reads (kMaxDbusMessageSize). It is
    // read past, so the connection stays usable.
    oversized,
};

// A method return or an error reply (a message), or why neither came.
using DbusCallResult = std::variant<DbusMessage, DbusFailure>;

// Far more changes than a file manager announces between two tracking passes.
inline constexpr std::size_t kMaxReceivedSignals = 32;
inline constexpr std::size_t kMaxReceivedSignalBytes = std::size_t{1} << 20;

// One client connection to a message bus over a Unix socket, spoken by hand
// so that asking the file manager loads no D-Bus library: SASL EXTERNAL, the
// Hello, then synchronous method calls. Used by one thread at a time. Every
// wait ends at the caller's deadline. A message too large to read whole is
// read past, its header alone looked at. After any failure but that of an
// oversized reply the connection is closed: the stream may be out of step.
class DbusWireConnection {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Connected to the first of `addresses` that accepts, or nothing. Talks
    // to the bus only on the first call.
    static std::unique_ptr<DbusWireConnection> connect(const std::vector<DbusSocketAddress>& addresses);

    ~DbusWireConnection();
    DbusWireConnection(const DbusWireConnection&) = delete;
    DbusWireConnection& operator=(const DbusWireConnection&) = delete;

    // Sends `call` and reads until its reply, passing over signals and
    // anything else addressed to this connection. A call to a well-known
    // name takes a reply only from the peer that owns the name, or an error
    // from the bus; replies from anyone else are passed over too. The owner
    // is asked of the bus with the call until the connection follows the
    // bus's NameOwnerChanged signals of that name; from then on its owner is cached (for one
    // name, the first called), and asked again after a reply from anyone else.
    DbusCallResult call(const DbusMethodCall& call, Deadline deadline);

    // The same exchange for a caller that waits on the socket itself, so
    // that no thread is held: `start` sends without waiting, and `proceed`,
    // called whenever the socket is readable, reads what has come and
    // answers once the reply is in or the exchange has failed. Only on a
    // connection that has already made a call, as setting one up waits.
    // Between calls `proceed` takes in the bus's signals, and answers only a
    // failure, after which the connection is closed.
    bool canStartWithoutWaiting() const { return authenticated && !broken && !exchange; }
    // Nothing when the call is on its way; a connection whose socket could
    // not take the whole call at once is closed.
    std::optional<DbusFailure> start(const DbusMethodCall& call);
    std::optional<DbusCallResult> proceed();
    int descriptor() const { return socket; }

    bool closed() const { return broken; }

    // Signals, for a caller that waits on the socket: `subscribe` asks the
    // bus for those matching `rule` (AddMatch, its answer passed over), and
    // from then on the signals that come from peers, not from the bus, are
    // kept until taken, at most kMaxReceivedSignals of them and kMaxReceivedSignalBytes
    // in all; any beyond are dropped, and takeSignals() says some were lost.
    // Only between calls; false when the request could not go out at once,
    // after which the connection is closed.
    bool subscribe(const std::string& rule);
    bool unsubscribe(const std::string& rule);
    struct Signals {
        std::vector<DbusMessage> received;
        bool lost = false;
    };
    Signals takeSignals();
    // Takes the signals kept before the last call's reply came, leaving
    // those after it: that reply says how things stood after them.
    Signals takeSignalsBeforeLastReply();
    // The name whose owner the connection follows, and that owner as last
    // known (empty when it is to be asked); nothing when it follows none.
    struct FollowedOwner {
        std::string_view name;
        std::string_view owner;
    };
    std::optional<FollowedOwner> followedOwner() const;

private:
    explicit DbusWireConnection(int socket) : socket{socket} {}

    // Sends the credentials and waits for the bus to accept them; BEGIN and
    // the Hello then go out with the first call, to save a round trip. Like
    // the steps below, answers its failure, or nothing when it went well.
    std::optional<DbusFailure> authenticate(Deadline deadline);
    std::optional<DbusFailure> send(std::string_view bytes, Deadline deadline);
    // One call on its way: the serials sent and what has come back so far.
    struct Exchange {
        std::uint32_t serial = 0;
        // The GetNameOwner sent with the call, until its answer has come.
        std::uint32_t ownerSerial = 0;
        // To the followed name, asked for after the bus was asked for the signals of
        // its owner: the owner's answer is cached, and a signal of a new owner,
        // once the owner is known, lets that owner answer too, as the bus
        // may have passed the call on to it.
        bool toCachedName = false;
        std::string newerOwner;
        // The one sender whose reply counts; empty for none.
        std::string owner;
        std::optional<DbusMessage> reply;
    };

    // Sends `call` with the owner's question, waiting no later than `deadline`.
    std::optional<DbusFailure> begin(const DbusMethodCall& call, Deadline deadline);
    // The call's result once the messages read so far hold it; of the rest
    // only an error in reply to the Hello counts.
    std::optional<DbusCallResult> takeReceived();
    // Looks at one message that came: a reply it takes goes into the exchange.
    // Of a message not read `whole` only the header is there.
    std::optional<DbusFailure> take(DbusMessage& message, bool whole);
    // Ends the exchange: after a failure the connection is closed.
    DbusCallResult finish(DbusCallResult result);
    // The bus's NameOwnerChanged signals of the followed name.
    void follow(const DbusMessage& signal);
    // Appends whatever the bus has sent next to `input`.
    std::optional<DbusFailure> receiveMore(Deadline deadline);
    std::optional<DbusFailure> waitFor(short events, Deadline deadline);
    std::uint32_t takeSerial();

    int socket;
    bool authenticated = false;
    bool broken = false;
    std::uint32_t nextSerial = 1;
    // The Hello's reply, until it has come; only an error in it matters.
    std::uint32_t helloSerial = 0;
    // The owner of one well-known name, followed through the bus's
    // NameOwnerChanged signals. The bus sends the signal of a change before
    // anything the new owner sends, so read in order it is never behind.
    struct OwnerCache {
        std::string name;
        // The AddMatch that asks for the signals, until the bus has answered it.
        std::uint32_t matchSerial = 0;
        // The bus has taken it: a GetNameOwner asked since stays true.
        bool following = false;
        // Empty until asked since the AddMatch, and after a reply from anyone else.
        std::string owner;
    };
    std::optional<OwnerCache> ownerCache;
    // How many of the kept signals came before the last call's reply.
    std::size_t signalsBeforeReply = 0;
    // The call on its way, from its start to its result.
    std::optional<Exchange> exchange;
    std::string pendingOutput;
    std::string input;
    // What is left of a message being read past.
    std::size_t skipping = 0;
    // Whether signals are kept, and those kept since last taken.
    bool receivesSignals = false;
    Signals signals;
    std::size_t receivedSignalBytes = 0;
    bool matchRequest(const char* member, const std::string& rule);
};

}  // namespace tvl
