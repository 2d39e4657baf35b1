#include "finder/finder_query.hpp"

#include "text/trimming.hpp"

namespace tvl {

FinderQueryResult queryFinderFrontPathDetailed(FrontFolderService& fileManager) {
    const auto answer = fileManager.askFrontFolder();
    if (answer.refused) return {.path = std::nullopt, .permissionDenied = true};
    auto path = trimmed(answer.folder.value_or(""));
    if (path.empty()) return {};
    return {.path = std::move(path), .permissionDenied = false};
}

}  // namespace tvl
