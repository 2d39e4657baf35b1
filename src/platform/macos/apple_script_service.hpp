#pragma once

#include "platform/script_service.hpp"

namespace tvl {

// NSAppleScript. Runs are serialised: the script service is not documented as
// safe to drive from several threads at once.
class AppleScriptService final : public ScriptService {
public:
    std::unique_ptr<Script> scriptWithSource(std::string_view source) override;
};

}  // namespace tvl
