#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "linux/dbus/wire_bytes.hpp"
#include "linux/dbus/dbus_connection_pool.hpp"
#include "linux/dbus/dbus_wire_connection.hpp"
#include "linux/file_manager/open_windows_reply.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::kErrorNameField;
using test::kInterfaceField;
using test::kMemberField;
using test::kPathField;
using test::kReplySerialField;
using test::kSenderField;
using test::kSignatureField;
using test::WireField;
using test::wireMessage;

constexpr const char* kAccepted = "OK 0123456789abcdef0123456789abcdef\r\n";
// The file manager's unique name, as the stand-in bus reports its owner.
constexpr const char* kOwner = ":1.9";
constexpr const char* kBus = kDbusBusName;

WireField senderField(const std::string& sender) { return {.code = kSenderField, .type = 's', .text = sender}; }

std::string helloReply(std::uint32_t replySerial) {
    test::WireBytes body;
    body.string(":1.7");
    return wireMessage(false, 2, 1,
                       {{.code = kReplySerialField, .type = 'u', .text = "", .number = replySerial},
                        senderField(kBus),
                        {.code = kSignatureField, .type = 'g', .text = "s"}},
                       body.str());
}

std::string nameOwnerReply(std::uint32_t replySerial, const std::string& owner, const std::string& sender = kBus) {
    test::WireBytes body;
    body.string(owner);
    return wireMessage(false, 2, 5,
                       {{.code = kReplySerialField, .type = 'u', .text = "", .number = replySerial},
                        senderField(sender),
                        {.code = kSignatureField, .type = 'g', .text = "s"}},
                       body.str());
}

std::string matchTaken(std::uint32_t replySerial) {
    return wireMessage(false, 2, 6,
                       {{.code = kReplySerialField, .type = 'u', .text = "", .number = replySerial}, senderField(kBus)},
                       "");
}

// The bus's news that the file manager's name has a new owner.
std::string ownerChanged(const std::string& from, const std::string& to, const std::string& sender = kBus) {
    test::WireBytes body;
    body.string("org.freedesktop.FileManager1").pad(4).string(from).pad(4).string(to);
    return wireMessage(false, 4, 7,
                       {{.code = kPathField, .type = 'o', .text = "/org/freedesktop/DBus"},
                        {.code = kInterfaceField, .type = 's', .text = "org.freedesktop.DBus"},
                        {.code = kMemberField, .type = 's', .text = "NameOwnerChanged"},
                        senderField(sender),
                        {.code = kSignatureField, .type = 'g', .text = "sss"}},
                       body.str());
}

std::string nameAcquired() {
    test::WireBytes body;
    body.string(":1.7");
    return wireMessage(false, 4, 2,
                       {{.code = kPathField, .type = 'o', .text = "/org/freedesktop/DBus"},
                        {.code = kInterfaceField, .type = 's', .text = "org.freedesktop.DBus"},
                        {.code = kMemberField, .type = 's', .text = "NameAcquired"},
                        {.code = kSignatureField, .type = 'g', .text = "s"}},
                       body.str());
}

// A variant holding {"/w/1": ["file:///a"]}.
std::string windowsReply(std::uint32_t replySerial, bool bigEndian, const std::string& sender = kOwner) {
    test::WireBytes body{bigEndian};
    body.signature("a{sas}").uint32(30).zeros(4).string("/w/1").zeros(3).uint32(14).string("file:///a");
    return wireMessage(bigEndian, 2, 3,
                       {{.code = kReplySerialField, .type = 'u', .text = "", .number = replySerial},
                        senderField(sender),
                        {.code = kSignatureField, .type = 'g', .text = "v"}},
                       body.str());
}

// A variant holding {"/w/2": ["file:///b"]}, from the owner.
std::string otherWindowsReply(std::uint32_t replySerial) {
    test::WireBytes body;
    body.signature("a{sas}").uint32(30).zeros(4).string("/w/2").zeros(3).uint32(14).string("file:///b");
    return wireMessage(false, 2, 8,
                       {{.code = kReplySerialField, .type = 'u', .text = "", .number = replySerial},
                        senderField(kOwner),
                        {.code = kSignatureField, .type = 'g', .text = "v"}},
                       body.str());
}

std::string errorReply(std::uint32_t replySerial, const std::string& name, const std::string& sender = kOwner) {
    return wireMessage(false, 3, 4,
                       {{.code = kErrorNameField, .type = 's', .text = name},
                        {.code = kReplySerialField, .type = 'u', .text = "", .number = replySerial},
                        senderField(sender)},
                       "");
}

const std::vector<FileManagerWindow> kWindows = {{.id = "/w/1", .locations = {"file:///a"}}};

std::optional<DbusFailure> failureOf(const DbusCallResult& result) {
    const auto* failure = std::get_if<DbusFailure>(&result);
    return failure != nullptr ? std::optional{*failure} : std::nullopt;
}

std::optional<std::vector<FileManagerWindow>> windowsOf(const DbusCallResult& result) {
    const auto* reply = std::get_if<DbusMessage>(&result);
    return reply != nullptr ? openWindowsFromReply(*reply) : std::nullopt;
}

// A stand-in bus on a socket in a temporary folder. It serves one client
// at a time: answers the credentials with `greeting`, a GetNameOwner with
// what `answerOwner` gives, an AddMatch by taking it, then each other
// message with what `respond` gives, one byte per write so that the client
// must put replies together from pieces.
class FakeBus {
public:
    struct Answer {
        std::string bytes;
        bool hangUp = false;
    };
    // `index` counts the messages on one connection, the Hello being 0 and
    // the GetNameOwner and AddMatch calls left out.
    using Respond = std::function<Answer(std::size_t index, const DbusMessage& message)>;
    using AnswerOwner = std::function<std::string(const DbusMessage& message)>;

    static std::string ownedByTheFileManager(const DbusMessage& message) {
        return nameOwnerReply(message.serial, kOwner);
    }

    // On a socket file, or under the same name in the abstract namespace.
    FakeBus(std::string greeting, Respond respond, bool abstract = false,
            AnswerOwner answerOwner = ownedByTheFileManager)
        : greeting{std::move(greeting)}, respond{std::move(respond)},
          answerOwner{std::move(answerOwner)}, abstract{abstract} {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = socketPath();
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                    ::listen(listener, 4) == 0 && ::pipe2(stop, O_CLOEXEC) == 0;
        if (listening) thread = std::thread{[this] { serve(); }};
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;
    ~FakeBus() {
        if (thread.joinable()) {
            const char byte = 0;
            // A pipe with room for a byte: the write cannot fail here.
            [[maybe_unused]] const auto written = ::write(stop[1], &byte, 1);
            thread.join();
        }
        ::close(listener);
        if (listening) {
            ::close(stop[0]);
            ::close(stop[1]);
        }
    }

    // From now on the owner's answer waits for the reply, and both go out in one write.
    void sendInOneWrite() { oneWrite = true; }
    // The request for the news of a name's owner refused, as a bus short of room for it would.
    void refuseMatches() { matchesRefused = true; }
    // How many answers to calls other than the bus's own went out whole, in one write each.
    std::size_t answersSentWhole() const { return sentWhole; }
    bool ready() const { return listening; }
    std::vector<DbusSocketAddress> addresses() const { return {{.name = socketPath(), .abstract = abstract}}; }
    std::size_t connections() const { return accepted; }
    // The member of each call the bus has received, in order.
    std::vector<std::string> members() const {
        const std::lock_guard lock{mutex};
        return received;
    }
    // Until the bus has received `count` calls, for no longer than a test may wait.
    bool waitForMembers(std::size_t count) const {
        std::unique_lock lock{mutex};
        return receivedOne.wait_for(lock, 10s, [&] { return received.size() >= count; });
    }
    std::vector<std::string> credentials() const {
        const std::lock_guard lock{mutex};
        return credentialLines;
    }

private:
    std::string socketPath() const { return folder / "bus"; }

    // Waits for `fd` to be readable; false once the test is tearing down.
    bool waitReadable(int fd) {
        pollfd entries[] = {{.fd = fd, .events = POLLIN, .revents = 0},
                            {.fd = stop[0], .events = POLLIN, .revents = 0}};
        while (::poll(entries, 2, -1) < 0) {}
        return entries[1].revents == 0;
    }

    void serve() {
        while (waitReadable(listener)) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ++accepted;
            serveClient(client);
            ::close(client);
        }
    }

    bool readMore(int client, std::string& input) {
        if (!waitReadable(client)) return false;
        char chunk[4096];
        const auto count = ::recv(client, chunk, sizeof chunk, 0);
        if (count <= 0) return false;
        input.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    void serveClient(int client) {
        std::string input;
        std::string held;
        while (input.find("\r\n") == std::string::npos) {
            if (!readMore(client, input)) return;
        }
        const auto end = input.find("\r\n") + 2;
        {
            const std::lock_guard lock{mutex};
            credentialLines.push_back(input.substr(0, end));
        }
        input.erase(0, end);
        static_cast<void>(::send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL));
        while (input.size() < 7) {
            if (!readMore(client, input)) return;
        }
        if (!input.starts_with("BEGIN\r\n")) return;
        input.erase(0, 7);
        for (std::size_t index = 0;;) {
            const auto length = input.size() >= kDbusFixedHeaderSize ? dbusMessageLength(input) : std::nullopt;
            if (!length || input.size() < *length) {
                if (!readMore(client, input)) return;
                continue;
            }
            const auto message = parseDbusMessage(std::string_view{input}.substr(0, *length));
            input.erase(0, *length);
            if (!message) return;
            {
                const std::lock_guard lock{mutex};
                received.push_back(message->member);
            }
            receivedOne.notify_all();
            const bool ownerQuestion = message->member == "GetNameOwner";
            const auto answer = ownerQuestion ? Answer{.bytes = answerOwner(*message)}
                                : message->member == "AddMatch"
                                    ? Answer{.bytes = matchesRefused ? errorReply(message->serial,
                                                                                  "org.freedesktop.DBus.Error."
                                                                                  "LimitsExceeded",
                                                                                  kBus)
                                                                     : matchTaken(message->serial)}
                                    : respond(index++, *message);
            if (oneWrite) {
                held += answer.bytes;
                if (ownerQuestion) continue;
                const auto sent = ::send(client, held.data(), held.size(), MSG_NOSIGNAL);
                if (sent == static_cast<ssize_t>(held.size()) && message->member != "AddMatch") ++sentWhole;
                held.clear();
            } else {
                for (const char byte : answer.bytes) static_cast<void>(::send(client, &byte, 1, MSG_NOSIGNAL));
            }
            if (answer.hangUp) return;
        }
    }

    test::TemporaryDirectory folder;
    std::string greeting;
    Respond respond;
    AnswerOwner answerOwner;
    bool abstract;
    int listener = -1;
    int stop[2] = {-1, -1};
    bool listening = false;
    std::atomic<bool> oneWrite = false;
    std::atomic<bool> matchesRefused = false;
    std::atomic<std::size_t> sentWhole = 0;
    std::atomic<std::size_t> accepted = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable receivedOne;
    std::vector<std::string> credentialLines;
    std::vector<std::string> received;
    std::thread thread;
};

// Answers the Hello as the bus does, then each call with the window list.
FakeBus::Answer aBusThatAnswers(std::size_t index, const DbusMessage& message) {
    if (index == 0) return {.bytes = helloReply(message.serial) + nameAcquired()};
    return {.bytes = windowsReply(message.serial, false)};
}

TEST(DbusWireConnection, AuthenticatesAndFindsItsReplyAmongOtherMessages) {
    std::atomic<bool> helloCameFirst = false;
    FakeBus bus{kAccepted, [&](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                    if (index == 0) {
                        helloCameFirst = message.signature.empty();
                        return {.bytes = helloReply(message.serial) + nameAcquired()};
                    }
                    // Another caller's reply (other windows), a signal, then the reply, in the other byte order.
                    return {.bytes = otherWindowsReply(message.serial + 100) + nameAcquired() +
                                     errorReply(message.serial - 1, "org.example.Late") +
                                     windowsReply(message.serial, true)};
                }};
    ASSERT_TRUE(bus.ready());
    const auto connection = DbusWireConnection::connect(bus.addresses());
    ASSERT_NE(connection, nullptr);

    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(windowsOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 10s)), kWindows);
        EXPECT_FALSE(connection->closed());
    }
    EXPECT_TRUE(helloCameFirst);

    std::string uid = std::to_string(::geteuid());
    std::string hex;
    for (const char digit : uid) hex += "3" + std::string(1, digit);
    EXPECT_EQ(bus.credentials(), std::vector<std::string>{std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n"});
}

// The bus's answers as they often come: several messages in one read, the
// last of them the reply. Byte by byte, one message across many reads, is
// what the fake does everywhere else.
TEST(DbusWireConnection, TakesTheOwnersAnswerASignalAndTheReplyFromOneRead) {
    FakeBus bus{kAccepted, [](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                    if (index == 0) return {.bytes = helloReply(message.serial) + nameAcquired()};
                    return {.bytes = nameAcquired() + otherWindowsReply(message.serial + 100) +
                                     windowsReply(message.serial, false)};
                }};
    ASSERT_TRUE(bus.ready());
    bus.sendInOneWrite();
    const auto connection = DbusWireConnection::connect(bus.addresses());
    ASSERT_NE(connection, nullptr);
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(windowsOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 10s)), kWindows);
        EXPECT_FALSE(connection->closed());
    }
}

TEST(DbusWireConnection, SaysWhyNoReplyCame) {
    struct Row {
        const char* name;
        std::string greeting;
        FakeBus::Respond respond;
        std::chrono::milliseconds timeout;
        DbusFailure failure;
    };
    const auto afterHello = [](std::function<FakeBus::Answer(const DbusMessage&)> answer) {
        return [answer](std::size_t index, const DbusMessage& message) {
            return index == 0 ? aBusThatAnswers(index, message) : answer(message);
        };
    };
    std::string oversized = windowsReply(2, false);
    oversized[7] = 0x10;  // a body of 256 MiB, past what the protocol allows
    const Row rows[] = {
        {"credentials refused", "REJECTED EXTERNAL\r\n", aBusThatAnswers, 10s, DbusFailure::notRunning},
        {"the Hello refused", kAccepted,
         [](std::size_t, const DbusMessage& message) -> FakeBus::Answer {
             return {.bytes = errorReply(message.serial, "org.freedesktop.DBus.Error.LimitsExceeded", kBus)};
         },
         10s, DbusFailure::notRunning},
        {"the bus hangs up", kAccepted,
         afterHello([](const DbusMessage&) { return FakeBus::Answer{.bytes = "", .hangUp = true}; }), 10s,
         DbusFailure::notRunning},
        {"the bus hangs up halfway through the reply", kAccepted, afterHello([](const DbusMessage& message) {
             return FakeBus::Answer{.bytes = windowsReply(message.serial, false).substr(0, 40), .hangUp = true};
         }),
         10s, DbusFailure::notRunning},
        {"no reply", kAccepted, afterHello([](const DbusMessage&) { return FakeBus::Answer{}; }), 200ms,
         DbusFailure::timedOut},
        {"no answer to the credentials", "", aBusThatAnswers, 200ms, DbusFailure::timedOut},
        {"bytes that are no message", kAccepted,
         afterHello([](const DbusMessage&) { return FakeBus::Answer{.bytes = std::string(16, 'x')}; }), 10s,
         DbusFailure::malformed},
        {"a message larger than any message may be", kAccepted,
         afterHello([oversized](const DbusMessage&) { return FakeBus::Answer{.bytes = oversized}; }), 10s,
         DbusFailure::malformed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBus bus{row.greeting, row.respond};
        ASSERT_TRUE(bus.ready());
        const auto connection = DbusWireConnection::connect(bus.addresses());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(failureOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + row.timeout)),
                  row.failure);
        EXPECT_TRUE(connection->closed());
    }
}

// A message larger than the connection reads whole, from `sender`: a reply
// to `replySerial`, or a signal without one.
std::string oversizedMessage(const std::string& sender, std::optional<std::uint32_t> replySerial) {
    const std::string body(kMaxDbusMessageSize, '\0');
    if (replySerial) {
        return wireMessage(false, 2, 9,
                           {{.code = kReplySerialField, .type = 'u', .text = "", .number = *replySerial},
                            senderField(sender),
                            {.code = kSignatureField, .type = 'g', .text = "ay"}},
                           body);
    }
    return wireMessage(false, 4, 9,
                       {{.code = kPathField, .type = 'o', .text = "/flood"},
                        {.code = kInterfaceField, .type = 's', .text = "org.example.Flood"},
                        {.code = kMemberField, .type = 's', .text = "Flood"},
                        senderField(sender),
                        {.code = kSignatureField, .type = 'g', .text = "ay"}},
                       body);
}

// Any peer may send this connection a message too large to read whole; it is
// read past, and the connection goes on. Only the reply the call waits for
// fails, and that call only.
TEST(DbusWireConnection, ReadsPastAMessageTooLargeToReadAndKeepsTheConnection) {
    struct Row {
        const char* name;
        std::function<std::string(std::uint32_t serial)> replies;
        std::optional<DbusFailure> failure;
    };
    const Row rows[] = {
        {"a signal sent to this connection alone, then the reply",
         [](std::uint32_t serial) { return oversizedMessage(":1.66", std::nullopt) + windowsReply(serial, false); },
         std::nullopt},
        {"another peer's reply with the call's serial, then the owner's",
         [](std::uint32_t serial) { return oversizedMessage(":1.66", serial) + windowsReply(serial, false); },
         std::nullopt},
        {"the owner's reply", [](std::uint32_t serial) { return oversizedMessage(kOwner, serial); },
         DbusFailure::oversized},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBus bus{kAccepted, [&](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                        if (index == 0) return aBusThatAnswers(index, message);
                        if (index == 1) return {.bytes = row.replies(message.serial)};
                        return {.bytes = windowsReply(message.serial, false)};
                    }};
        ASSERT_TRUE(bus.ready());
        bus.sendInOneWrite();
        const auto connection = DbusWireConnection::connect(bus.addresses());
        ASSERT_NE(connection, nullptr);
        const auto first = connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 20s);
        EXPECT_EQ(failureOf(first), row.failure);
        if (!row.failure) {
            EXPECT_EQ(windowsOf(first), kWindows);
        }
        EXPECT_FALSE(connection->closed());
        EXPECT_EQ(windowsOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 20s)), kWindows);
        EXPECT_FALSE(connection->closed());
    }
}

// Any peer on the bus may send this connection a reply with a serial it
// guessed; only the name's owner, or the bus with an error, is heard.
TEST(DbusWireConnection, TakesTheReplyOnlyFromTheNamesOwner) {
    struct Row {
        const char* name;
        std::function<std::string(std::uint32_t serial)> replies;
        FakeBus::AnswerOwner answerOwner;
        std::chrono::milliseconds timeout;
        std::optional<std::string> errorName;
        std::optional<DbusFailure> failure;
    };
    const auto forgedWindows = [](std::uint32_t serial) {
        test::WireBytes body;
        body.signature("a{sas}").uint32(30).zeros(4).string("/w/6").zeros(3).uint32(14).string("file:///6");
        return wireMessage(false, 2, 3,
                           {{.code = kReplySerialField, .type = 'u', .text = "", .number = serial},
                            senderField(":1.66"),
                            {.code = kSignatureField, .type = 'g', .text = "v"}},
                           body.str());
    };
    const auto noOwner = [](const DbusMessage& message) {
        return errorReply(message.serial, "org.freedesktop.DBus.Error.NameHasNoOwner", kBus);
    };
    // A peer that answers the GetNameOwner before the bus does, naming itself.
    const auto forgedOwner = [](const DbusMessage& message) {
        return nameOwnerReply(message.serial, ":1.66", ":1.66") + nameOwnerReply(message.serial, kOwner);
    };
    const Row rows[] = {
        {"another peer's reply, then the owner's",
         [&](std::uint32_t serial) { return forgedWindows(serial) + windowsReply(serial, false); },
         FakeBus::ownedByTheFileManager, 10s, std::nullopt, std::nullopt},
        {"another peer's refusal, then the owner's reply",
         [](std::uint32_t serial) {
             return errorReply(serial, "org.freedesktop.DBus.Error.AccessDenied", ":1.66") +
                    windowsReply(serial, false);
         },
         FakeBus::ownedByTheFileManager, 10s, std::nullopt, std::nullopt},
        {"another peer's answer to the owner's name, then its reply",
         [&](std::uint32_t serial) { return forgedWindows(serial) + windowsReply(serial, false); }, forgedOwner, 10s,
         std::nullopt, std::nullopt},
        {"only another peer's reply", forgedWindows, FakeBus::ownedByTheFileManager, 300ms, std::nullopt,
         DbusFailure::timedOut},
        {"a reply that is no error, from the bus",
         [](std::uint32_t serial) { return windowsReply(serial, false, kBus); }, FakeBus::ownedByTheFileManager, 300ms,
         std::nullopt, DbusFailure::timedOut},
        {"no owner: the bus's error counts",
         [](std::uint32_t serial) {
             return errorReply(serial, "org.example.Forged", ":1.66") +
                    errorReply(serial, "org.freedesktop.DBus.Error.ServiceUnknown", kBus);
         },
         noOwner, 10s, "org.freedesktop.DBus.Error.ServiceUnknown", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBus bus{kAccepted,
                    [&](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                        if (index == 0) return aBusThatAnswers(index, message);
                        return {.bytes = row.replies(message.serial)};
                    },
                    false, row.answerOwner};
        ASSERT_TRUE(bus.ready());
        const auto connection = DbusWireConnection::connect(bus.addresses());
        ASSERT_NE(connection, nullptr);
        const auto result = connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + row.timeout);
        EXPECT_EQ(failureOf(result), row.failure);
        if (row.failure) continue;
        const auto& reply = std::get<DbusMessage>(result);
        if (row.errorName) {
            EXPECT_EQ(reply.errorName, *row.errorName);
        } else {
            EXPECT_EQ(openWindowsFromReply(reply), kWindows);
        }
    }
}

// The owner is asked with each call until the bus has taken the request for
// its news; from then on it is kept, changed by the news and asked afresh
// when someone else answers.
TEST(DbusWireConnection, KeepsTheOwnerByFollowingTheBusNews) {
    struct Call {
        const char* name;
        // What the bus sends for the call with that serial.
        std::function<std::string(std::uint32_t serial)> replies;
        std::vector<std::string> membersSent;
        bool answered;
    };
    const auto from = [](std::string sender) {
        return [sender](std::uint32_t serial) { return windowsReply(serial, false, sender); };
    };
    const Call calls[] = {
        {"the first: the owner asked, then its news", from(kOwner), {"GetNameOwner", "Get", "AddMatch"}, true},
        {"asked once more, after the news was asked for", from(kOwner), {"GetNameOwner", "Get"}, true},
        {"kept", from(kOwner), {"Get"}, true},
        {"a new owner in the news, then its reply",
         [](std::uint32_t serial) { return ownerChanged(kOwner, ":1.10") + windowsReply(serial, false, ":1.10"); },
         {"Get"},
         true},
        {"the new owner kept", from(":1.10"), {"Get"}, true},
        {"someone else's reply, then the owner's",
         [](std::uint32_t serial) {
             return windowsReply(serial, false, ":1.66") + windowsReply(serial, false, ":1.10");
         },
         {"Get"},
         true},
        {"asked afresh after that reply from someone else", from(kOwner), {"GetNameOwner", "Get"}, true},
        {"news forged by a peer is not heard, nor the forger's reply",
         [](std::uint32_t serial) {
             return ownerChanged(kOwner, ":1.66", ":1.66") + windowsReply(serial, false, ":1.66");
         },
         {"Get"},
         false},
    };
    FakeBus bus{kAccepted, [&](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                    if (index == 0) return aBusThatAnswers(index, message);
                    return {.bytes = calls[index - 1].replies(message.serial)};
                }};
    ASSERT_TRUE(bus.ready());
    const auto connection = DbusWireConnection::connect(bus.addresses());
    ASSERT_NE(connection, nullptr);
    std::size_t seen = 1;  // the Hello
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const auto result =
            connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + (call.answered ? 10s : 300ms));
        EXPECT_EQ(windowsOf(result).has_value(), call.answered);
        // The bus may still be reading what came after the call (its news request, say).
        EXPECT_TRUE(bus.waitForMembers(seen + call.membersSent.size()));
        const auto members = bus.members();
        EXPECT_EQ(std::vector<std::string>(members.begin() + static_cast<std::ptrdiff_t>(seen), members.end()),
                  call.membersSent);
        seen = members.size();
    }
}

// Refused, the request for the news is not asked again, and the owner is
// asked with every call, as nothing would tell the connection of a new one.
TEST(DbusWireConnection, AsksTheOwnerWithEveryCallWhenTheBusRefusesItsNews) {
    FakeBus bus{kAccepted, aBusThatAnswers};
    ASSERT_TRUE(bus.ready());
    bus.refuseMatches();
    const auto connection = DbusWireConnection::connect(bus.addresses());
    ASSERT_NE(connection, nullptr);
    const std::vector<std::vector<std::string>> sent{
        {"GetNameOwner", "Get", "AddMatch"}, {"GetNameOwner", "Get"}, {"GetNameOwner", "Get"}};
    std::size_t seen = 1;  // the Hello
    for (const auto& members : sent) {
        SCOPED_TRACE(seen);
        EXPECT_EQ(windowsOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 10s)), kWindows);
        ASSERT_TRUE(bus.waitForMembers(seen + members.size()));
        const auto all = bus.members();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), members);
        seen = all.size();
    }
}

// A peer that floods the connection does not keep the caller reading: one
// readable socket gets a bounded read, and the reply comes in later ones.
TEST(DbusWireConnection, ReadsABoundedAmountEachTimeTheSocketIsReadable) {
    constexpr std::size_t kFlood = std::size_t{32} << 20;
    FakeBus bus{kAccepted, [](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                    if (index < 2) return aBusThatAnswers(index, message);
                    std::string flood;
                    const std::string signal = nameAcquired();
                    flood.reserve(kFlood + signal.size() + 256);
                    while (flood.size() < kFlood) flood += signal;
                    return {.bytes = flood + windowsReply(message.serial, false)};
                }};
    ASSERT_TRUE(bus.ready());
    bus.sendInOneWrite();
    const auto connection = DbusWireConnection::connect(bus.addresses());
    ASSERT_NE(connection, nullptr);
    ASSERT_EQ(windowsOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 10s)), kWindows);
    ASSERT_EQ(connection->start(openWindowsQuery()), std::nullopt);

    pollfd entry{.fd = connection->descriptor(), .events = POLLIN, .revents = 0};
    ASSERT_EQ(::poll(&entry, 1, 10000), 1);
    // The socket holds far less than the flood, so the bus is still writing
    // it whatever the scheduling: a read to the end would have had to wait for it all.
    EXPECT_EQ(connection->proceed(), std::nullopt);
    EXPECT_EQ(bus.answersSentWhole(), 2U) << "the flood was read to its end in one go";  // the Hello and the first call

    std::optional<DbusCallResult> result;
    while (!result) {
        ASSERT_EQ(::poll(&entry, 1, 10000), 1);
        result = connection->proceed();
    }
    EXPECT_EQ(windowsOf(*result), kWindows);
}

// A call started without waiting, its reply read as the socket shows it,
// a byte at a time, on a connection that goes on to the next call.
TEST(DbusWireConnection, AnswersACallItWasNotWaitingFor) {
    FakeBus bus{kAccepted, aBusThatAnswers};
    ASSERT_TRUE(bus.ready());
    const auto connection = DbusWireConnection::connect(bus.addresses());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->canStartWithoutWaiting());
    EXPECT_EQ(windowsOf(connection->call(openWindowsQuery(), std::chrono::steady_clock::now() + 10s)), kWindows);

    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(connection->canStartWithoutWaiting());
        ASSERT_EQ(connection->start(openWindowsQuery()), std::nullopt);
        EXPECT_FALSE(connection->canStartWithoutWaiting());
        std::optional<DbusCallResult> result;
        // However the bytes come together: in one read on a loaded machine, or in many.
        while (!result) {
            pollfd entry{.fd = connection->descriptor(), .events = POLLIN, .revents = 0};
            ASSERT_EQ(::poll(&entry, 1, 10000), 1);
            result = connection->proceed();
        }
        EXPECT_EQ(windowsOf(*result), kWindows);
        EXPECT_FALSE(connection->closed());
    }
}

TEST(DbusConnectionPool, KeepsOneConnectionAndReplacesOneTheBusHasClosed) {
    std::atomic<int> calls = 0;
    FakeBus bus{kAccepted, [&](std::size_t index, const DbusMessage& message) -> FakeBus::Answer {
                    auto answer = aBusThatAnswers(index, message);
                    // The second call is answered, then that connection is closed.
                    if (index > 0) answer.hangUp = ++calls == 2;
                    return answer;
                }};
    ASSERT_TRUE(bus.ready());
    DbusConnectionPool pool{bus.addresses()};
    for (int call = 0; call < 5; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(windowsOf(pool.call(openWindowsQuery(), 10s)), kWindows);
    }
    EXPECT_EQ(bus.connections(), 2u);
}

TEST(DbusConnectionPool, ReachesABusInTheAbstractNamespace) {
    FakeBus bus{kAccepted, aBusThatAnswers, true};
    ASSERT_TRUE(bus.ready());
    DbusConnectionPool pool{bus.addresses()};
    EXPECT_EQ(windowsOf(pool.call(openWindowsQuery(), 10s)), kWindows);
}

TEST(DbusConnectionPool, FindsNoBusWhereNoneListens) {
    const test::TemporaryDirectory folder;
    DbusConnectionPool nowhere{std::vector{DbusSocketAddress{.name = folder / "bus", .abstract = false}}};
    EXPECT_EQ(failureOf(nowhere.call(openWindowsQuery(), 10s)), DbusFailure::notRunning);
    DbusConnectionPool noAddress{std::vector<DbusSocketAddress>{}};
    EXPECT_EQ(failureOf(noAddress.call(openWindowsQuery(), 10s)), DbusFailure::notRunning);
}

}  // namespace
}  // namespace tvl
