#pragma once

#include <memory>

#include "macos/script_service.hpp"

namespace tvl {

// NSAppleScript, which is not documented as safe to drive from several threads
// at once: every call on it (creation, run, release) goes through one serial
// queue, whichever thread asks. Nothing on that queue ever waits for the main
// thread, so the main thread may itself wait on a query.
class AppleScriptService final : public ScriptService {
public:
    AppleScriptService();
    ~AppleScriptService() override;

    std::unique_ptr<Script> scriptWithSource(std::string_view source) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace tvl
