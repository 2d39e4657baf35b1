#include "macos/script_front_folder.hpp"

#include <variant>

namespace tvl {

namespace {

bool isPermissionRefusal(const ScriptError& error) {
    const auto* number = error.errorNumber ? std::get_if<std::int64_t>(&*error.errorNumber) : nullptr;
    return number != nullptr && *number == kPermissionDeniedErrorNumber;
}

}  // namespace

FrontFolderAnswer ScriptFrontFolder::askFrontFolder() {
    const auto script = scripts.scriptWithSource(kFrontFolderScript);
    if (!script) return {};
    auto run = script->executeAndReturnError();
    // The error is looked at first: a result that came with it does not count.
    if (run.error) return {.folder = std::nullopt, .refused = isPermissionRefusal(*run.error)};
    return {.folder = std::move(run.resultText), .refused = false};
}

}  // namespace tvl
