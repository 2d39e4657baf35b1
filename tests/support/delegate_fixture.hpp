#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.hpp"
#include "tracking/folder_tracking.hpp"
#include "return/return_flow.hpp"
#include "store/last_folder_store.hpp"
#include "support/temporary_directory.hpp"
#include "support/test_platform.hpp"

namespace tvl::test {

// A delegate, or one of its units, on the test double, with real folders: "home", "saved" and
// "finder" exist; the data directory starts empty.
class DelegateFixture : public ::testing::Test {
protected:
    DelegateFixture() {
        for (const auto& folder : {home, savedFolder, finderFolder}) std::filesystem::create_directories(folder);
        platform.process.home = home;
        platform.process.environment["TVL_DATA_DIR"] = dataDir;
    }

    std::shared_ptr<AppDelegate>& makeDelegate() { return delegate = AppDelegate::make(platform.services()); }
    // The units on their own, each on a store of its own made now, as the delegate makes its store.
    std::shared_ptr<LastFolderStore> makeStore() {
        return std::make_shared<LastFolderStore>(platform.files, platform.process);
    }
    std::shared_ptr<ReturnFlow>& makeReturnFlow() {
        return returns = ReturnFlow::make(platform.services(), makeStore());
    }
    std::shared_ptr<FolderTracking>& makeTracking() {
        const auto store = makeStore();
        return tracking =
                   FolderTracking::make(platform.services(), store, ReturnFlow::make(platform.services(), store));
    }
    // A new delegate launched with these options after the program path.
    void launchWith(const std::vector<std::string>& options) {
        platform.process.argumentList = {"/usr/bin/tovelin"};
        platform.process.argumentList.insert(platform.process.argumentList.end(), options.begin(), options.end());
        makeDelegate()->applicationDidFinishLaunching();
    }

    void writeLastFolderFile(const std::string& bytes) {
        std::filesystem::create_directories(dataDir);
        std::ofstream{lastFolderFile(), std::ios::binary} << bytes;
    }
    std::string lastFolderFileContents() const {
        std::ifstream file{lastFolderFile(), std::ios::binary};
        return {std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
    }
    std::string lastFolderFile() const { return dataDir + "/last-folder.txt"; }

    std::vector<std::string> effects() const { return platform.effects.entries(); }
    std::size_t count(const std::string& prefix) const {
        std::size_t found = 0;
        for (const auto& effect : effects())
            if (effect.starts_with(prefix)) ++found;
        return found;
    }

    TemporaryDirectory temporary;
    const std::string home = temporary / "home";
    const std::string savedFolder = temporary / "saved";
    const std::string finderFolder = temporary / "finder";
    const std::string dataDir = temporary / "data";
    TestPlatform platform;
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<ReturnFlow> returns;
    std::shared_ptr<FolderTracking> tracking;
};

}  // namespace tvl::test
