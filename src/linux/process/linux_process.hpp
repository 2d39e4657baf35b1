#pragma once

#include <optional>
#include <string>
#include <vector>

#include "posix/posix_process.hpp"

namespace tvl {

// The XDG data home: $XDG_DATA_HOME when it holds an absolute path (the XDG
// rule: a relative one is invalid and ignored), else ~/.local/share.
std::string xdgDataHome(const std::optional<std::string>& xdgDataHomeValue, const std::string& home);

class LinuxProcess final : public PosixProcess {
public:
    using PosixProcess::PosixProcess;

    // One entry: the XDG data home, looked up at each call.
    std::vector<std::string> applicationSupportDirectories() const override;
};

}  // namespace tvl
