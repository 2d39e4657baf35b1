#include "diag/self_test.hpp"

#include <array>

#include "platform/file_location.hpp"
#include "finder/folder_operations.hpp"
#include "return/target_decision.hpp"
#include "store/data_directory.hpp"
#include "text/text_equality.hpp"

namespace tvl {

namespace {

constexpr const char* kScratchPrefix = "/tmp/tvl-selftest-";
constexpr const char* kMissingPath = "/missing";
constexpr const char* kStoredMissingPath = "/missing-path-tvl";

}  // namespace

void runSelfTest(Services services, LastFolderStore& store, TargetDecision (*rule)(const TargetCandidates&)) {
    auto& files = services.files;
    auto& process = services.process;

    const auto scratch = directoryLocation(kScratchPrefix + process.uuidString());
    files.createDirectories(scratch);
    const auto folderA = appendingPathComponent(scratch, "A");
    files.createDirectories(folderA);

    const auto decide = [&files, &scratch, rule](std::optional<std::string> saved, std::optional<std::string> finder) {
        return rule({
            .saved = std::move(saved),
            .currentFinder = std::move(finder),
            .home = scratch,
            .isDirectory = [&files](const std::string& path) { return isDir(files, path); },
        });
    };

    const auto fail = [&process] {
        process.writeLine("TVL SELF TEST FAILED");
        process.exit(1);
    };

    struct DecisionCheck {
        const char* saved;
        const char* currentFinder;
        TargetDecision expected;
    };
    // The first also fails when A could not be made: neither it nor "/nope"
    // is then a folder to open.
    const std::array<DecisionCheck, 3> decisionChecks{{
        {folderA.c_str(), "/nope", TargetDecision::open(folderA)},
        {kMissingPath, folderA.c_str(), TargetDecision::open(folderA)},
        {kMissingPath, kMissingPath, TargetDecision::newWindow(scratch)},
    }};
    for (const auto& check : decisionChecks) {
        if (!(decide(check.saved, check.currentFinder) == check.expected)) return fail();
    }

    // The round trip rewrites the last-folder file, so it runs only where the
    // data directory was moved on purpose, never on the user's own file.
    const auto dataDirectoryValue = process.environmentValue(kDataDirectoryVariable);
    if (dataDirectoryValue && !dataDirectoryValue->empty()) {
        if (!store.save(folderA)) return fail();
        const auto loaded = store.load();
        if (!loaded || !textEquals(*loaded, folderA)) return fail();
        if (!store.save(kStoredMissingPath)) return fail();
        if (!(decide(store.load(), folderA) == TargetDecision::open(folderA))) return fail();
    }

    process.writeLine("TVL SELF TEST OK");
    files.removeItem(scratch);
}

}  // namespace tvl
