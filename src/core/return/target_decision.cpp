#include "return/target_decision.hpp"

#include "text/text_equality.hpp"

namespace tvl {

bool operator==(const TargetDecision& first, const TargetDecision& second) {
    return first.kind_ == second.kind_ && textEquals(first.path_, second.path_);
}

TargetDecision decideTarget(const TargetCandidates& candidates) {
    const auto qualifies = [&](const std::optional<std::string>& path) {
        return path && !path->empty() && candidates.isDirectory(*path);
    };
    if (qualifies(candidates.saved)) return TargetDecision::open(*candidates.saved);
    if (qualifies(candidates.currentFinder)) return TargetDecision::open(*candidates.currentFinder);
    return TargetDecision::newWindow(candidates.home);
}

}  // namespace tvl
