/*
 * Turns one raw answer into a path, a refusal or neither; a refusal wins over any folder text.
 */
#include "finder/finder_query.hpp"

#include "text/trimming.hpp"

namespace tvl {

FinderQueryResult queryFinderFrontPathDetailed(FrontFolderService& fileManager) {
    return finderQueryResultFrom(fileManager.askFrontFolder());
}

FinderQueryResult finderQueryResultFrom(const FrontFolderAnswer& answer) {
    if (answer.refused) return {.path = std::nullopt, .permissionDenied = true};
    auto path = trimmed(answer.folder.value_or(""));
    // An absent folder and one trimmed to nothing end alike: no path, no refusal.
    if (path.empty()) return {};
    return {.path = std::move(path), .permissionDenied = false};
}

}  // namespace tvl
