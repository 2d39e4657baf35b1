/*
 * Builds command lines that run a program in a private mount namespace with one folder bound over
 * another. Nothing is mounted in the calling process: a shell inside the new namespace does the
 * bind and then becomes the program. Whether the system allows this is found out by trying it
 * once.
 */
#include "e2e/mount_namespace.hpp"

#include <unistd.h>

#include "e2e/child_process.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

namespace {

// `set -e` keeps the program from starting when the bind fails, and `exec` leaves no shell between
// the caller and the program's signals and exit status.
constexpr const char* kBindScript = "set -e\nmount --bind \"$1\" \"$2\"\nshift 2\nexec \"$@\"\n";

std::vector<std::string> wrapped(const std::string& folder, const std::string& target,
                                 const std::vector<std::string>& arguments) {
    auto command = unshareMountCommand();
    // The extra "sh" fills $0, so that `folder` is $1 and `target` is $2; `shift 2` then leaves
    // just the program and its arguments.
    command.insert(command.end(), {"/bin/sh", "-c", kBindScript, "sh", folder, target});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool bindingWorks() {
    const test::TemporaryDirectory probe;
    const std::string source = probe / "source";
    const std::string target = probe / "target";
    const auto run =
        runToEnd({.arguments = {"/bin/sh", "-c", "mkdir \"$0\" \"$1\" && touch \"$0/bound\"", source, target},
                  .environment = Environment::isolated(probe.path()),
                  .passAsFd3 = -1},
                 10s);
    if (run.status != 0) return false;
    // The marker file was made in `source` only, so finding it under `target` proves the bind took
    // effect.
    const auto bound =
        runToEnd({.arguments = wrapped(source, target, {"/bin/sh", "-c", "test -e \"$0/bound\"", target}),
                  .environment = Environment::isolated(probe.path()),
                  .passAsFd3 = -1},
                 10s);
    return bound.status == 0;
}

}  // namespace

std::vector<std::string> unshareMountCommand() {
    if (::geteuid() == 0) return {"unshare", "--mount"};
    return {"unshare", "--user", "--map-root-user", "--mount"};
}

std::optional<std::vector<std::string>> withFolderBoundOver(const std::string& folder, const std::string& target,
                                                            const std::vector<std::string>& arguments) {
    static const bool available = isInstalled("unshare") && bindingWorks();
    if (!available) return std::nullopt;
    return wrapped(folder, target, arguments);
}

}  // namespace tvl::e2e
