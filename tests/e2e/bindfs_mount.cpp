#include "e2e/bindfs_mount.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

std::optional<dev_t> deviceOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_dev;
}

}  // namespace

BindMount::BindMount(const std::string& source, const std::string& point) : mountPoint{point} {
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(mountPoint);
    const auto before = deviceOf(mountPoint);
    // In the foreground, so the process stays ours and goes with the object.
    daemon = std::make_unique<ChildProcess>(ChildProcess::Options{
        .arguments = {"bindfs", "-f", source, mountPoint},
        .environment = Environment::isolated(scratch.path()),
        .passAsFd3 = -1,
    });
    isMounted = daemon->started() &&
                waitFor([&] { return !daemon->running() || deviceOf(mountPoint) != before; }, 10s) && daemon->running();
}

BindMount::~BindMount() {
    if (isMounted) {
        runToEnd({.arguments = {"fusermount3", "-u", mountPoint},
                  .environment = Environment::isolated(scratch.path()),
                  .passAsFd3 = -1},
                 10s);
    }
    if (daemon) daemon->terminate(5s);
}

}  // namespace tvl::e2e
