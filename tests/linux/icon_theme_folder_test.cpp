/*
 * Checks which icon folder iconThemeFolder picks for a program path and a relative path to the
 * installed icons. Each row lays out a fresh temporary tree, puts the icon in the listed theme
 * folders and compares the answer with the expected folder, or with an empty string when no folder
 * holds the icon as a file.
 */
#include "glib_session/tray/icon_theme_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

// Kept relative, because joining an absolute path with "/" would discard the theme folder in front
// of it.
constexpr const char* kIcon = "hicolor/scalable/apps/io.github.tovelin.Tovelin.svg";

TEST(IconThemeFolder, IsTheBuildTreesElseTheInstalledTreesThatHoldsTheIcon) {
    struct Row {
        const char* name;
        std::string program;
        std::vector<std::string> themes;
        std::string expected;
        // The icon's path is a folder, not a file.
        bool folderInItsPlace = false;
    };
    const Row rows[] = {
        {"the build tree's, beside the program", "tree/tovelin", {"tree/icons"}, "tree/icons"},
        {"an installed tree's, in its data folder", "tree/bin/tovelin", {"tree/share/icons"}, "tree/share/icons"},
        {"both: the one beside the program",
         "tree/bin/tovelin",
         {"tree/bin/icons", "tree/share/icons"},
         "tree/bin/icons"},
        {"neither holds the icon", "tree/bin/tovelin", {}, ""},
        {"a folder by the icon's name is no icon", "tree/bin/tovelin", {"tree/share/icons"}, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::TemporaryDirectory root;
        // Made for every row, even one without themes: a path such as "tree/bin/../share/icons"
        // resolves only if "tree/bin" exists. The program file itself is never created.
        std::filesystem::create_directories(root / "tree/bin");
        for (const auto& theme : row.themes) {
            const auto icon = std::filesystem::path{root / theme} / kIcon;
            std::filesystem::create_directories(row.folderInItsPlace ? icon : icon.parent_path());
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the lookup.
            if (!row.folderInItsPlace) std::ofstream{icon} << "<svg/>";
        }
        // The expected path has no ".." in it, so the answer for "tree/bin/tovelin" must read
        // "tree/share/icons" and not "tree/bin/../share/icons".
        const std::string expected = row.expected.empty() ? "" : root / row.expected;
        EXPECT_EQ(iconThemeFolder(root / row.program, "../share/icons"), expected);
    }
    EXPECT_EQ(iconThemeFolder("", "../share/icons"), "");
}

}  // namespace
}  // namespace tvl
