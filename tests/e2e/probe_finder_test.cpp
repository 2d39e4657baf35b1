#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/fake_file_manager_fixture.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/silent_x_server.hpp"
#include "e2e/wait.hpp"
#include "linux/file_manager/front_folder_query.hpp"
#include "linux/x11/x11_window_stack_reader.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

Finished probe(const Environment& environment) {
    return runToEnd({.arguments = {kTovelinProgram, "--probe-finder"}, .environment = environment, .passAsFd3 = -1},
                    10s);
}

class ProbeFinder : public FakeFileManagerFixture {
protected:
    Environment environment() const {
        return Environment::isolated(root.path()).set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    }
};

TEST_F(ProbeFinder, PrintsTheFileManagersFrontFolderOrNothing) {
    const auto spaced = folder("My Folder \u00E9t\u00E9 \u4E2D\u6587 #1 100%");
    const auto older = folder("older");
    const auto newer = folder("newer");
    // Printed whole, its second line would read as an answer of its own.
    const auto twoLines = folder("a\nFINDER_PATH=/etc");
    struct Row {
        const char* name;
        std::string control;
        std::string line;
    };
    const Row rows[] = {
        {"spaces, non-ASCII, # and %", windowLine("/w/1", {spaced}), "FINDER_PATH=" + spaced + "/"},
        {"newest window first, its first location", windowLine("/w/2", {newer, older}) + windowLine("/w/1", {older}),
         "FINDER_PATH=" + newer + "/"},
        // Escaped differently from GLib, as another file manager might.
        {"unusual escaping", "window /w/1 file://localhost" + root.path() + "/%6Eewer\n", "FINDER_PATH=" + newer + "/"},
        {"a line feed in the folder's name", windowLine("/w/1", {twoLines}), "FINDER_PATH="},
        {"a location that is not a file", "window /w/2 trash:///\n" + windowLine("/w/1", {older}), "FINDER_PATH="},
        {"no window", "", "FINDER_PATH="},
        {"a window without a location", "window /w/1\n", "FINDER_PATH="},
        {"access refused", "answer deny\n" + windowLine("/w/1", {older}), "FINDER_PATH="},
        {"a reply of the wrong type", "answer wrong-type\n" + windowLine("/w/1", {older}), "FINDER_PATH="},
        {"no such property", "answer no-property\n" + windowLine("/w/1", {older}), "FINDER_PATH="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake.control(row.control);
        expectOnlyLine(probe(environment()), 0, row.line);
    }
}

TEST_F(ProbeFinder, GivesUpOnAFileManagerThatNeverAnswers) {
    fake.control("answer hang\n" + windowLine("/w/1", {folder("a")}));
    const auto started = std::chrono::steady_clock::now();
    expectOnlyLine(probe(environment()), 0, "FINDER_PATH=");
    EXPECT_LT(std::chrono::steady_clock::now() - started, kFileManagerCallTimeout + 5s);
}

// On X the probe asks the X server only when there are windows to choose
// from, and waits for it no longer than the lookup's bound.
TEST_F(ProbeFinder, OnXAsksTheServerOnlyWithWindowsToChooseFrom) {
    const SilentXServer server;
    ASSERT_FALSE(server.display.empty());
    const auto onX = environment().set("DISPLAY", server.display);
    const auto older = folder("older");
    const auto newer = folder("newer");
    fake.control(windowLine("/w/1", {older}));
    expectOnlyLine(probe(onX), 0, "FINDER_PATH=" + older + "/");
    EXPECT_FALSE(server.hasBeenCalled());

    // A server that never answers: the newest window, as without X.
    fake.control(windowLine("/w/2", {newer}) + windowLine("/w/1", {older}));
    const auto started = std::chrono::steady_clock::now();
    expectOnlyLine(probe(onX), 0, "FINDER_PATH=" + newer + "/");
    EXPECT_LT(std::chrono::steady_clock::now() - started, kWindowStackTimeout + 5s);
    EXPECT_TRUE(server.hasBeenCalled());
}

TEST(ProbeFinderWithoutFileManager, PrintsNothingForAnEmptyBus) {
    const test::TemporaryDirectory root;
    const SessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    expectOnlyLine(probe(Environment::isolated(root.path()).set("DBUS_SESSION_BUS_ADDRESS", bus.address())), 0,
                   "FINDER_PATH=");
}

TEST(ProbeFinderWithoutFileManager, PrintsNothingWithoutAnySessionBus) {
    const test::TemporaryDirectory root;
    expectOnlyLine(probe(Environment::isolated(root.path())), 0, "FINDER_PATH=");
}

}  // namespace
}  // namespace tvl::e2e
