#include "linux/file_manager/shown_folders.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tvl {
namespace {

const std::vector<FileManagerWindow> kWindows{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}};

TEST(ShownFolders, HandsOutEachShowOnceWithOnlyTheWindowsReadAfterIt) {
    ShownFolders shown;
    EXPECT_EQ(shown.takeShown(), std::nullopt);

    shown.noteShown("file:///a");
    EXPECT_EQ(shown.takeShown(), (ShownLocation{"file:///a", std::nullopt}));
    EXPECT_EQ(shown.takeShown(), std::nullopt);

    const auto first = shown.noteShown("file:///a");
    shown.noteWindowsAfterShow(first, kWindows);
    EXPECT_EQ(shown.takeShown(), (ShownLocation{"file:///a", kWindows}));

    // Windows that come after the folder was handed out, or for an earlier
    // show, describe another moment than the show still to be handed out.
    const auto handedOut = shown.noteShown("file:///a");
    EXPECT_EQ(shown.takeShown(), (ShownLocation{"file:///a", std::nullopt}));
    shown.noteWindowsAfterShow(handedOut, kWindows);
    EXPECT_EQ(shown.takeShown(), std::nullopt);

    const auto earlier = shown.noteShown("file:///a");
    shown.noteShown("file:///b");
    shown.noteWindowsAfterShow(earlier, kWindows);
    EXPECT_EQ(shown.takeShown(), (ShownLocation{"file:///b", std::nullopt}));
}

}  // namespace
}  // namespace tvl
