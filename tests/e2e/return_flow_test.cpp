#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/programs.hpp"
#include "e2e/tovelin_fixture.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {
namespace {

using Clock = std::chrono::steady_clock;

class ReturnFlow : public TovelinFixture {
protected:
    // The fake answers in turn: once it has answered a query of ours, it has
    // answered every query it received before, and a change to its control
    // text cannot reach those.
    void answeredEverythingAsked() { ASSERT_TRUE(client.openWindows().has_value()); }
};

TEST_F(ReturnFlow, StartOpensTheRememberedElseTheFrontElseTheHomeFolder) {
    const auto remembered = folder("remembered folder \u00E9");
    const auto front = folder("front #1");
    const auto home = environment().value("HOME");
    struct Row {
        const char* name;
        std::optional<std::string> remembered;
        std::string control;
        std::string opened;
        std::optional<std::string> savedAfter;
    };
    const Row rows[] = {
        {"the remembered folder, rewritten with the same path", remembered + "/", windowLine("/w/1", {front}),
         remembered, remembered + "/\n"},
        {"no remembered folder: the front folder, saved", std::nullopt, windowLine("/w/1", {front}), front,
         front + "/\n"},
        {"the remembered folder gone: the front folder, saved", root / "gone/", windowLine("/w/1", {front}), front,
         front + "/\n"},
        {"neither: the home folder, nothing saved", std::nullopt, "", home, std::nullopt},
        {"the file manager refuses: the home folder, the file unchanged", root / "gone/",
         "answer deny\n" + windowLine("/w/1", {front}), home, root / "gone/\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(data());
        if (row.remembered) remember(*row.remembered);
        fake.control(row.control + "show-folders records\n");
        const auto before = fake.shownUris().size();

        auto& tovelin = start();
        ASSERT_TRUE(waitForShown(before + 1)) << tovelin.standardError();
        // Saved before it is opened: the file is settled once the request arrives.
        EXPECT_EQ(shownFolders().back(), row.opened);
        EXPECT_EQ(saved(), row.savedAfter);
        tovelin.terminate(5s);
    }
}

// Whatever stands in the file's place, the start goes on to the front folder
// and saves it over the thing: no wait for a writer, no memory for a huge
// file, no folder named by the bytes before a NUL.
TEST_F(ReturnFlow, AHostileLastFolderFileIsNoSavedPathAndHoldsNothingUp) {
    const auto front = folder("front");
    const auto decoy = folder("decoy");
    struct Row {
        const char* name;
        std::function<void(const std::string& file)> make;
    };
    const Row rows[] = {
        {"a FIFO", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a path of 16 MiB", [](const std::string& file) { std::ofstream{file} << "/" << std::string(16 << 20, 'a'); }},
        {"a NUL after an existing folder",
         [&](const std::string& file) { std::ofstream{file} << decoy << std::string(1, '\0') << "/nonexistent\n"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        row.make(lastFolderFile());
        fake.control(windowLine("/w/1", {front}) + "show-folders records\n");
        const auto before = fake.shownUris().size();

        auto& tovelin = start();
        ASSERT_TRUE(waitForShown(before + 1)) << tovelin.standardError();
        EXPECT_EQ(shownFolders().back(), front);
        EXPECT_EQ(saved(), front + "/\n");
        EXPECT_TRUE(tovelin.running());
        tovelin.terminate(5s);
    }
}

TEST_F(ReturnFlow, ActivateOpensAgainOnlyOnceTheDebounceHasPassed) {
    const auto first = folder("first");
    const auto second = folder("second");
    remember(first + "/");
    fake.control(windowLine("/w/1", {first}));
    auto& tovelin = start();
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();

    waitUntilInstant(Clock::now() + kPastDebounce);
    client.activate();
    ASSERT_TRUE(waitForShown(2));

    waitUntilInstant(Clock::now() + kPastDebounce);
    const auto burstStart = Clock::now();
    for (int call = 0; call < 100; ++call) client.activate();
    // Answered after every activation before it was handled, on the same connection.
    ASSERT_TRUE(client.actionNames().has_value());
    const auto handled = Clock::now();
    ASSERT_TRUE(waitForShown(3));

    // A last return to another folder closes the record: a second return
    // from the burst would have been requested before it.
    fake.control(windowLine("/w/1", {second}));
    remember(second + "/");
    waitUntilInstant(handled + kPastDebounce);
    client.activate();
    ASSERT_TRUE(waitFor([&] { return !shownFolders().empty() && shownFolders().back() == second; }, 10s));
    const auto shown = shownFolders();
    ASSERT_GE(shown.size(), 4U);
    EXPECT_EQ(shown.back(), second);
    const auto fromTheBurst = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), first)) - 2;
    // One at once; on a machine slow enough to spread the burst's handling
    // over more than an interval, one more for each interval.
    const auto intervals = static_cast<std::size_t>((handled - burstStart) / kDebounceInterval);
    EXPECT_GE(fromTheBurst, 1U);
    EXPECT_LE(fromTheBurst, 1U + intervals);
    EXPECT_EQ(shown.size(), 3U + fromTheBurst);
}

TEST_F(ReturnFlow, TrackingFollowsTheFrontFolderAndLeavesTheFileAloneWhileItStays) {
    const auto remembered = folder("remembered");
    const auto next = folder("next \u4E2D");
    remember(remembered + "/");
    fake.control(windowLine("/w/1", {remembered}));
    auto& tovelin = start();
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();
    // The windows read right after the show, then the first tick's.
    ASSERT_TRUE(waitFor([&] { return fake.propertyQueries() >= 2; }, kTick + 3s));
    answeredEverythingAsked();

    fake.control(windowLine("/w/2", {next}) + windowLine("/w/1", {remembered}));
    EXPECT_TRUE(waitFor([&] { return saved() == next + "/\n"; }, 2 * kTick + 500ms));

    struct stat before {};
    ASSERT_EQ(::stat(lastFolderFile().c_str(), &before), 0);
    // Two more passes: the first has surely completed once the second asks.
    const auto queries = fake.propertyQueries();
    ASSERT_TRUE(waitFor([&] { return fake.propertyQueries() >= queries + 2; }, 2 * kTick + 3s));
    struct stat after {};
    ASSERT_EQ(::stat(lastFolderFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(saved(), next + "/\n");
}

TEST_F(ReturnFlow, TrackingFollowsAFileManagerThatAnnouncesItsChangesAndTheNextReturnLandsThere) {
    const auto remembered = folder("remembered");
    const auto first = folder("first");
    const auto second = folder("second");
    remember(remembered + "/");
    fake.control("emits changes\n" + windowLine("/w/1", {remembered}));
    auto& tovelin = start();
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();
    // Each navigation reaches the file within a pass of its announcement,
    // the first while the file manager is still asked every pass, the second once it is followed.
    for (const auto& next : {first, second}) {
        const auto announced = fake.announced();
        fake.control("emits changes\n" + windowLine("/w/1", {next}));
        ASSERT_TRUE(waitFor([&] { return fake.announced() > announced; }, 10s));
        EXPECT_TRUE(waitFor([&] { return saved() == next + "/\n"; }, 2 * kTick + 500ms)) << saved().value_or("");
    }
    // Past the debounce by now: two tracking passes at least since the first return.
    client.activate();
    EXPECT_TRUE(waitFor([&] { return shownFolders().size() >= 2 && shownFolders().back() == second; }, 10s));
}

TEST_F(ReturnFlow, TrackingFollowsAWindowOpenedBetweenTheReturnAndTheFirstTick) {
    const auto remembered = folder("remembered");
    const auto other = folder("other");
    remember(remembered + "/");
    // The user opens a window once the program has read the windows its show
    // left, so before the next tick's query, however long each step takes.
    fake.control(windowOpenedAfterShow(1, "/w/user", {other}));
    auto& tovelin = start();
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();
    EXPECT_TRUE(waitFor([&] { return saved() == other + "/\n"; }, 2 * kTick + 3s)) << saved().value_or("");
}

TEST_F(ReturnFlow, ASecondStartHandsTheRunningOneAnActivateAndExits) {
    const auto remembered = folder("remembered");
    remember(remembered + "/");
    fake.control(windowLine("/w/1", {remembered}));
    auto& running = start();
    ASSERT_TRUE(waitForShown(1)) << running.standardError();

    waitUntilInstant(Clock::now() + kPastDebounce);
    auto& second = start();
    const auto status = second.waitForExit(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(waitForShown(2));
    EXPECT_TRUE(running.running());
}

TEST_F(ReturnFlow, DiagnosticModesRunInTheirOwnProcessBesideARunningOne) {
    const auto front = folder("front");
    fake.control(windowLine("/w/1", {front}));
    auto& running = start();
    ASSERT_TRUE(waitForShown(1)) << running.standardError();

    const auto probe = runToEnd(
        {.arguments = {kTovelinProgram, "--probe-finder"}, .environment = environment(), .passAsFd3 = -1}, 10s);
    EXPECT_EQ(probe.status, std::optional{0});
    EXPECT_EQ(probe.out, "FINDER_PATH=" + front + "/\n");
    EXPECT_EQ(probe.err, "");
    // A data folder of its own: the running one saves where it tracks, and
    // the self-test rewrites the file where it runs.
    const auto selfTest = runToEnd({.arguments = {kTovelinProgram, "--self-test"},
                                    .environment = environment().set("TVL_DATA_DIR", root / "self-test-data"),
                                    .passAsFd3 = -1},
                                   10s);
    EXPECT_EQ(selfTest.status, std::optional{0});
    EXPECT_EQ(selfTest.out, "TVL SELF TEST OK\n");
    EXPECT_EQ(selfTest.err, "");
    EXPECT_TRUE(running.running());
}

}  // namespace
}  // namespace tvl::e2e
