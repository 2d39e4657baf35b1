#include "linux/dbus/dbus_address.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <optional>

#include "text/percent_decoding.hpp"

namespace tvl {

namespace {

std::optional<DbusSocketAddress> socketAddress(std::string_view entry) {
    const auto colon = entry.find(':');
    if (colon == std::string_view::npos || entry.substr(0, colon) != "unix") return std::nullopt;
    std::optional<DbusSocketAddress> found;
    std::string_view pairs = entry.substr(colon + 1);
    while (!pairs.empty()) {
        const auto comma = pairs.find(',');
        const auto pair = pairs.substr(0, comma);
        pairs = comma == std::string_view::npos ? std::string_view{} : pairs.substr(comma + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        const auto key = pair.substr(0, equals);
        auto value = percentDecoded(pair.substr(equals + 1));
        if (!value) return std::nullopt;
        if (key != "path" && key != "abstract") continue;
        // One place per entry: two make it meaningless, as does an empty one.
        if (found || value->empty()) return std::nullopt;
        found = DbusSocketAddress{.name = std::move(*value), .abstract = key == "abstract"};
    }
    return found;
}

}  // namespace

std::vector<DbusSocketAddress> dbusSocketAddresses(std::string_view address) {
    std::vector<DbusSocketAddress> addresses;
    while (!address.empty()) {
        const auto semicolon = address.find(';');
        if (auto entry = socketAddress(address.substr(0, semicolon))) addresses.push_back(std::move(*entry));
        if (semicolon == std::string_view::npos) break;
        address.remove_prefix(semicolon + 1);
    }
    return addresses;
}

std::vector<DbusSocketAddress> sessionBusAddresses(const char* busAddressVariable, const char* runtimeDirectory) {
    if (busAddressVariable != nullptr) return dbusSocketAddresses(busAddressVariable);
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0') return {};
    // Someone else's socket, or a directory that someone else could put a
    // socket in, means an inherited or planted runtime directory: not ours
    // to use. The XDG rules want it owned by the user and closed to others.
    const auto isOurs = [](const struct stat& status) { return status.st_uid == ::geteuid(); };
    struct stat directory {};
    if (::stat(runtimeDirectory, &directory) != 0 || !S_ISDIR(directory.st_mode) || !isOurs(directory) ||
        (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return {};
    }
    std::string socket = std::string{runtimeDirectory} + "/bus";
    struct stat status {};
    if (::stat(socket.c_str(), &status) != 0 || !isOurs(status) || !S_ISSOCK(status.st_mode)) return {};
    return {DbusSocketAddress{.name = std::move(socket), .abstract = false}};
}

}  // namespace tvl
