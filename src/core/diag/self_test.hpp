#pragma once

#include "platform/services.hpp"
#include "return/target_decision.hpp"
#include "store/last_folder_store.hpp"

namespace tvl {

// Checks the decision and, where the data directory was moved on purpose, the
// store's round trip, and prints the outcome. Returns only when every check
// passed; otherwise ends the process with status 1. A test passes a faulty
// decision `rule` to see a check catch it.
void runSelfTest(Services services, LastFolderStore& store,
                 TargetDecision (*rule)(const TargetCandidates&) = decideTarget);

}  // namespace tvl
