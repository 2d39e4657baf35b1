/*
 * Checks two decisions about the front window: which of the file manager's windows it is, and
 * whether it may be the file manager's at all. The first joins two views of the same windows, the
 * X11 stack with its bus names and object paths and the file manager's own list with its
 * locations, and a window counts only where both agree. The second compares process ids and leans
 * towards yes when one is unknown.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linux/file_manager/front_file_manager_window.hpp"

namespace tvl {
namespace {

constexpr const char* kOwner = ":1.7";

// The path is what has to equal a listed window's id; the numeric id plays no part in that match.
X11ClientWindow fileManagers(std::uint32_t id, std::string path) {
    return {.id = id, .busName = kOwner, .objectPath = std::move(path), .hidden = false};
}

X11ClientWindow foreign(std::uint32_t id) { return {.id = id, .busName = "", .objectPath = "", .hidden = false}; }

TEST(FrontFileManagerWindow, PicksTheFocusedElseTheTopmostOfTheOwnersListedWindows) {
    // The first listed window, /w/3, is no row's answer, so taking the list's order for the
    // stacking order would fail.
    const std::vector<FileManagerWindow> listed{
        {"/w/3", {"file:///c"}}, {"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}, {"/w/empty", {}}};
    // The next three windows all use the path /w/2, which is listed and has a location, so each
    // can be refused only for the one field changed here.
    auto hidden = fileManagers(12, "/w/2");
    hidden.hidden = true;
    auto otherOwner = fileManagers(13, "/w/2");
    otherOwner.busName = ":1.99";
    auto noName = fileManagers(14, "/w/2");
    noName.busName = "";

    // `desktop` holds the focused window first, then the stack from bottom to top.
    struct Row {
        const char* name;
        X11WindowStack desktop;
        std::optional<std::string> front;
    };
    // In the first row /w/3 lies on top, yet the focused /w/1 wins. In the second, window 20 is
    // focused and topmost but foreign, so 12 beneath it gives /w/2; the third swaps 11 and 12 and
    // gives /w/1.
    const Row rows[] = {
        {"the focused window",
         {fileManagers(11, "/w/1"), {fileManagers(11, "/w/1"), fileManagers(13, "/w/3")}},
         "/w/1"},
        {"another program focused: the topmost of the file manager's",
         {foreign(20), {fileManagers(11, "/w/1"), fileManagers(12, "/w/2"), foreign(20)}},
         "/w/2"},
        {"stacking read bottom to top",
         {std::nullopt, {fileManagers(12, "/w/2"), fileManagers(11, "/w/1"), foreign(20)}},
         "/w/1"},
        {"a focused window absent from the reply: the topmost listed one",
         {fileManagers(15, "/w/closed"), {fileManagers(11, "/w/1"), fileManagers(15, "/w/closed")}},
         "/w/1"},
        {"a listed window without a location does not count",
         {fileManagers(16, "/w/empty"), {fileManagers(11, "/w/1"), fileManagers(16, "/w/empty")}},
         "/w/1"},
        {"another connection's window with the same path does not count",
         {otherOwner, {fileManagers(11, "/w/1"), otherOwner}},
         "/w/1"},
        {"a window without a bus name does not count", {noName, {fileManagers(11, "/w/1"), noName}}, "/w/1"},
        {"a minimised window is not in front", {hidden, {fileManagers(11, "/w/1"), hidden}}, "/w/1"},
        {"only foreign windows", {foreign(20), {foreign(21), foreign(20)}}, std::nullopt},
        {"no window manager: nothing to tell", {}, std::nullopt},
        {"none of the owner's windows is listed",
         {fileManagers(15, "/w/closed"), {fileManagers(15, "/w/closed")}},
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(frontFileManagerWindow(row.desktop, kOwner, listed), row.front);
    }
    // An owner that is not known matches no window, not even one without a name.
    EXPECT_EQ(frontFileManagerWindow({noName, {noName}}, "", listed), std::nullopt);
}

TEST(FrontMayBeFileManagers, TakesTheFrontWhereTheDesktopCannotTellOrItIsTheFileManagersProcess) {
    struct Row {
        const char* name;
        std::optional<X11ActiveWindowProcess> front;
        std::optional<std::uint32_t> fileManager;
        bool expected;
    };
    // False needs a definite answer: a known process that differs, 43 against 42, or a server that
    // reports no focused window. An absent `front` is different from the latter, as it means that
    // nothing was learned, and gives true.
    const Row rows[] = {
        {"no answer from the X server", std::nullopt, 42, true},
        {"the file manager's window", X11ActiveWindowProcess{true, 42}, 42, true},
        {"another process's window", X11ActiveWindowProcess{true, 43}, 42, false},
        {"a window that names no process", X11ActiveWindowProcess{true, std::nullopt}, 42, true},
        {"a bus that names no process", X11ActiveWindowProcess{true, 43}, std::nullopt, true},
        {"no window focused", X11ActiveWindowProcess{false, std::nullopt}, 42, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(frontMayBeFileManagers(row.front, row.fileManager), row.expected);
    }
}

}  // namespace
}  // namespace tvl
