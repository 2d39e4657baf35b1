#pragma once

#include <memory>
#include <optional>
#include <string>

#include "e2e/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A virtual X display of its own, on a display number Xvfb picks as free
// or on `number`. Stopped when the object goes.
class XvfbDisplay {
public:
    explicit XvfbDisplay(std::optional<int> number = std::nullopt);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& name() const { return display; }
    std::string errors() const { return server ? server->standardError() : std::string{}; }

private:
    test::TemporaryDirectory folder;
    std::unique_ptr<ChildProcess> server;
    std::string display;
};

}  // namespace tvl::e2e
