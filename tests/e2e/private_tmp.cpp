#include "e2e/private_tmp.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "e2e/child_process.hpp"
#include "e2e/mount_namespace.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

namespace {

// Each folder to keep that lies in the old /tmp (the test's own folder, the
// program's) is bound again at its own path inside the new one, so a build
// tree under /tmp still runs.
constexpr const char* kScript =
    "set -e\n"
    "root=$1; shift\n"
    "mkdir -p \"$root/tmp\"\n"
    "while [ \"$1\" != -- ]; do\n"
    "  case $1 in /tmp/*) mkdir -p \"$root/tmp/${1#/tmp/}\"; mount --bind \"$1\" \"$root/tmp/${1#/tmp/}\";; esac\n"
    "  shift\n"
    "done\n"
    "shift\n"
    "mount --rbind \"$root/tmp\" /tmp\n"
    "exec \"$@\"\n";

// The folder itself, the program's folder, and the folders of the
// suppression files the sanitizers' options name (the runtime reads them as
// the program starts), as the kernel resolves them.
std::vector<std::string> foldersToKeep(const std::string& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> keep;
    std::error_code error;
    const auto add = [&](const std::filesystem::path& path) {
        const auto resolved = std::filesystem::canonical(path, error);
        keep.push_back(error ? path.string() : resolved.string());
    };
    add(folder);
    if (!arguments.empty() && arguments.front().starts_with('/')) {
        add(std::filesystem::path{arguments.front()}.parent_path());
    }
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* options = std::getenv(name);
        if (options == nullptr) continue;
        const std::string text = options;
        constexpr std::string_view kKey = "suppressions=";
        for (auto at = text.find(kKey); at != std::string::npos; at = text.find(kKey, at + 1)) {
            const auto start = at + kKey.size();
            const auto path = text.substr(start, text.find_first_of(" :,", start) - start);
            if (path.starts_with('/')) add(std::filesystem::path{path}.parent_path());
        }
    }
    return keep;
}

std::vector<std::string> wrapped(const std::string& folder, const std::vector<std::string>& arguments) {
    auto command = unshareMountCommand();
    command.insert(command.end(), {"/bin/sh", "-c", kScript, "sh", folder});
    const auto keep = foldersToKeep(folder, arguments);
    command.insert(command.end(), keep.begin(), keep.end());
    command.push_back("--");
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
