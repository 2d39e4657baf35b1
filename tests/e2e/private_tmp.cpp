#include "e2e/private_tmp.hpp"

#include <unistd.h>

#include "e2e/child_process.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

namespace {

// Root may make a mount namespace; anyone else through a user namespace of
// their own, where the kernel allows one.
std::vector<std::string> unshareCommand() {
    if (::geteuid() == 0) return {"unshare", "--mount"};
    return {"unshare", "--user", "--map-root-user", "--mount"};
}

// The folder is bound again inside the new /tmp when it lies in the old one.
constexpr const char* kScript =
    "set -e\n"
    "root=$1; shift\n"
    "mkdir -p \"$root/tmp\"\n"
    "case $root in /tmp/*) mkdir -p \"$root/tmp/${root#/tmp/}\"; mount --bind \"$root\" \"$root/tmp/${root#/tmp/}\";; "
    "esac\n"
    "mount --rbind \"$root/tmp\" /tmp\n"
    "exec \"$@\"\n";

std::vector<std::string> wrapped(const std::string& folder, const std::vector<std::string>& arguments) {
    auto command = unshareCommand();
    command.insert(command.end(), {"/bin/sh", "-c", kScript, "sh", folder});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool namespacesWork() {
    const test::TemporaryDirectory probe;
    const auto run = runToEnd({.arguments = wrapped(probe.path(), {"/bin/sh", "-c", "test -d \"$0\"", probe.path()}),
                               .environment = Environment::isolated(probe.path()),
                               .passAsFd3 = -1},
                              10s);
    return run.status == 0;
}

}  // namespace

std::optional<std::vector<std::string>> withPrivateTmp(const std::string& folder,
                                                       const std::vector<std::string>& arguments) {
    static const bool available = isInstalled("unshare") && namespacesWork();
    if (!available) return std::nullopt;
    return wrapped(folder, arguments);
}

}  // namespace tvl::e2e
