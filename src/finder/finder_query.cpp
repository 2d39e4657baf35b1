#include "finder/finder_query.hpp"

#include "text/trimming.hpp"

namespace tvl {

namespace {

bool isPermissionRefusal(const ScriptError& error) {
    const auto* number = error.errorNumber ? std::get_if<std::int64_t>(&*error.errorNumber) : nullptr;
    return number != nullptr && *number == kPermissionDeniedErrorNumber;
}

}  // namespace

FinderQueryResult queryFinderFrontPathDetailed(ScriptService& scripts) {
    const auto script = scripts.scriptWithSource(kFrontFolderScript);
    if (!script) return {};
    const auto run = script->executeAndReturnError();
    // The error is looked at first: a result that came with it does not count.
    if (run.error) return {.path = std::nullopt, .permissionDenied = isPermissionRefusal(*run.error)};
    auto path = trimmed(run.resultText.value_or(""));
    if (path.empty()) return {};
    return {.path = std::move(path), .permissionDenied = false};
}

}  // namespace tvl
