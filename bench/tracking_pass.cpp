// The core's own part of one tracking pass: the tick's start and the
// completion (one look at the last-folder file, no write while the folder
// stays the same), on the test double. The file-manager query is not counted:
// bench/tracking_cost measures the whole pass, the query included.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "tracking/folder_tracking.hpp"
#include "return/return_flow.hpp"
#include "store/last_folder_store.hpp"
#include "support/temporary_directory.hpp"
#include "support/test_platform.hpp"

int main() {
    using namespace tvl;
    using Clock = std::chrono::steady_clock;

    test::TemporaryDirectory temporary;
    const auto folder = temporary / "folder";
    std::filesystem::create_directories(folder);
    test::TestPlatform platform;
    platform.process.environment["TVL_DATA_DIR"] = temporary / "data";
    platform.frontFolder.answerPath(folder);
    const auto store = std::make_shared<LastFolderStore>(platform.files, platform.process);
    const auto tracking =
        FolderTracking::make(platform.services(), store, ReturnFlow::make(platform.services(), store));

    constexpr int kPasses = 20000;
    std::vector<double> microseconds;
    microseconds.reserve(kPasses);
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto started = Clock::now();
        tracking->trackFinderFolder();
        const auto submitted = Clock::now();
        platform.dispatch.releaseGlobalWork(QualityOfService::utility);
        const auto completing = Clock::now();
        platform.dispatch.runUntilIdle();
        const auto completed = Clock::now();
        microseconds.push_back(
            std::chrono::duration<double, std::micro>{(submitted - started) + (completed - completing)}.count());
        if (pass % 1000 == 0) platform.effects.clear();
    }
    std::nth_element(microseconds.begin(), microseconds.begin() + kPasses / 2, microseconds.end());
    std::printf("tracking pass, the core's own part (without the query): median %.1f us (goal: under 100 us)\n",
                microseconds[kPasses / 2]);
    return 0;
}
