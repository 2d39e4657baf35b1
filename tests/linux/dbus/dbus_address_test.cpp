#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "linux/dbus/dbus_address.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

DbusSocketAddress path(const char* name) { return {.name = name, .abstract = false}; }
DbusSocketAddress abstractName(const char* name) { return {.name = name, .abstract = true}; }

TEST(DbusAddress, ReadsTheUnixSocketEntriesInOrder) {
    struct Row {
        const char* name;
        const char* address;
        std::vector<DbusSocketAddress> sockets;
    };
    const Row rows[] = {
        {"a path with the bus's guid", "unix:path=/run/user/1000/bus,guid=0123abcd", {path("/run/user/1000/bus")}},
        {"an abstract name", "unix:abstract=/tmp/dbus-XyZ,guid=1", {abstractName("/tmp/dbus-XyZ")}},
        {"escaped values", "unix:path=/tmp/a%20b%3bc%2C%7e", {path("/tmp/a b;c,~")}},
        {"alternatives, in order",
         "unix:path=/a;unix:abstract=b;unix:path=/c",
         {path("/a"), abstractName("b"), path("/c")}},
        {"other transports left out", "tcp:host=localhost,port=1;autolaunch:;unix:path=/a;nonce-tcp:", {path("/a")}},
        {"unknown keys ignored", "unix:path=/a,lazy=yes", {path("/a")}},
        {"empty entries passed over", ";;unix:path=/a;", {path("/a")}},
        {"a server's address gives a client nothing", "unix:tmpdir=/tmp;unix:dir=/tmp", {}},
        {"path and abstract together are meaningless", "unix:path=/a,abstract=b;unix:path=/c", {path("/c")}},
        {"an empty path", "unix:path=", {}},
        {"a broken escape", "unix:path=/a%2;unix:path=/b%zz;unix:path=/c", {path("/c")}},
        {"an escaped NUL", "unix:path=/a%00b", {}},
        {"a pair without =", "unix:path", {}},
        {"an empty key", "unix:=x,path=/a", {}},
        {"no transport", "path=/a", {}},
        {"the transport's case matters", "UNIX:path=/a", {}},
        {"nothing at all", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dbusSocketAddresses(row.address), row.sockets);
    }
}

// A listening socket file at `where`, closed (and left behind) when it goes.
class SocketFile {
public:
    explicit SocketFile(const std::string& where) : fd{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)} {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, where.c_str(), sizeof(address.sun_path) - 1);
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;
    ~SocketFile() { ::close(fd); }
    bool bound = false;

private:
    int fd;
};

TEST(DbusAddress, FallsBackOnlyToAUserBusSocketAsGlibDoes) {
    const test::TemporaryDirectory runtime;
    const test::TemporaryDirectory empty;
    const test::TemporaryDirectory notASocket;
    std::ofstream{notASocket / "bus"} << "";
    const SocketFile socket{runtime / "bus"};
    ASSERT_TRUE(socket.bound);

    EXPECT_EQ(sessionBusAddresses(nullptr, runtime.path().c_str()), std::vector{path((runtime / "bus").c_str())});
    // The variable wins whenever it is set, even when nothing in it is usable.
    EXPECT_EQ(sessionBusAddresses("unix:path=/x", runtime.path().c_str()), std::vector{path("/x")});
    EXPECT_TRUE(sessionBusAddresses("", runtime.path().c_str()).empty());
    EXPECT_TRUE(sessionBusAddresses("tcp:host=h", runtime.path().c_str()).empty());
    // No socket there, a plain file, or no runtime directory: no bus.
    EXPECT_TRUE(sessionBusAddresses(nullptr, empty.path().c_str()).empty());
    EXPECT_TRUE(sessionBusAddresses(nullptr, notASocket.path().c_str()).empty());
    EXPECT_TRUE(sessionBusAddresses(nullptr, nullptr).empty());
    EXPECT_TRUE(sessionBusAddresses(nullptr, "").empty());
}

// Whoever may write to the runtime directory may put their own socket there.
TEST(DbusAddress, TrustsTheRuntimeDirectoryOnlyWhenItIsOursAndClosedToOthers) {
    struct Row {
        const char* name;
        mode_t mode;
        bool trusted;
    };
    const Row rows[] = {
        {"private", 0700, true},
        {"readable by all", 0755, true},
        {"writable by the group", 0770, false},
        {"writable by others", 0703, false},
        {"sticky and writable by all, as /tmp", 01777, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::TemporaryDirectory runtime;
        const SocketFile socket{runtime / "bus"};
        ASSERT_TRUE(socket.bound);
        ASSERT_EQ(::chmod(runtime.path().c_str(), row.mode), 0);
        EXPECT_EQ(sessionBusAddresses(nullptr, runtime.path().c_str()).size(), row.trusted ? 1u : 0u);
    }
    if (::geteuid() != 0) return;
    // Someone else's directory, though the socket in it is ours.
    const test::TemporaryDirectory runtime;
    const SocketFile socket{runtime / "bus"};
    ASSERT_TRUE(socket.bound);
    ASSERT_EQ(::chown(runtime.path().c_str(), 65534, 65534), 0);
    EXPECT_TRUE(sessionBusAddresses(nullptr, runtime.path().c_str()).empty());
}

}  // namespace
}  // namespace tvl
