/*
 * Holds the desktop entry named by TOVELIN_DESKTOP_FILE to two outside measures: the
 * desktop-file-validate tool and the main menu built in code. The second test walks the menu's
 * action items, reads the `Desktop Action` group of each delegate command, and gathers the names
 * into the list that the entry's Actions key must equal. A command that is renamed, retitled or
 * reordered in the menu therefore fails here until the desktop file follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.hpp"
#include "glib_session/application/desktop_menu_names.hpp"
#include "glib_session/application/glib_application.hpp"
#include "glib_session/glib_ref.hpp"
#include "support/fake_languages.hpp"

namespace tvl {
namespace {

constexpr const char* kDesktopFile = TOVELIN_DESKTOP_FILE;

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

// A missing group or key reads as "(missing)", so a comparison fails with a readable text instead
// of meeting a null pointer.
std::string value(GKeyFile* file, const std::string& group, const char* key) {
    const GlibString text{g_key_file_get_value(file, group.c_str(), key, nullptr)};
    return text ? text.get() : "(missing)";
}

TEST(DesktopFile, PassesTheValidator) {
    const gchar* argv[] = {"desktop-file-validate", kDesktopFile, nullptr};
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GlibError error;
    // False means that the tool could not be run, which skips the test below; a tool that ran and
    // found fault gives true with a failing status. Both outputs go to their owners before that
    // skip, so neither path leaks them.
    const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                  &out, &err, &status, GlibErrorSlot{error});
    const GlibString output{out};
    const GlibString errors{err};
    if (!ran) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << (output ? output.get() : "");
    EXPECT_STREQ(output.get(), "");
}

// The dock's context menu shows the menu's two commands, under the menu's own titles.
TEST(DesktopFile, ListsTheMenuCommandsUnderTheirTitlesStartedThroughTheirActions) {
    const std::unique_ptr<GKeyFile, KeyFileFree> file{g_key_file_new()};
    // Without this flag GLib drops the translations for languages other than the current ones, and
    // the Name[zh] lookups would depend on the machine's locale.
    ASSERT_TRUE(g_key_file_load_from_file(file.get(), kDesktopFile, G_KEY_FILE_KEEP_TRANSLATIONS, nullptr));
    EXPECT_EQ(value(file.get(), "Desktop Entry", "DBusActivatable"), "true");
    // So the launcher sends a token with each start and command, which brings the folder's window forward.
    EXPECT_EQ(value(file.get(), "Desktop Entry", "StartupNotify"), "true");

    const auto english = makeMainMenu(test::FakeLanguages{{"en-US"}});
    const auto chinese = makeMainMenu(test::FakeLanguages{{"zh-CN"}});
    // The two lists are read with one index, which relies on the menu having the same items in the
    // same order in both languages.
    const auto englishItems = actionItems(english);
    const auto chineseItems = actionItems(chinese);
    std::string commands;
    for (std::size_t index = 0; index < englishItems.size(); ++index) {
        // Quitting is no command a launcher offers for a program it may not even have started.
        if (englishItems[index]->target != MenuTarget::delegate) continue;
        const std::string name{actionName(englishItems[index]->action)};
        commands += name + ";";
        SCOPED_TRACE(name);
        const std::string group = "Desktop Action " + name;
        EXPECT_EQ(value(file.get(), group, "Name"), englishItems[index]->title);
        for (const char* key : {"Name[zh]", "Name[zh_CN]"}) {
            EXPECT_EQ(value(file.get(), group, key), chineseItems[index]->title) << key;
        }
        EXPECT_EQ(value(file.get(), group, "Exec"), std::string{"gapplication action "} + kApplicationId + " " + name);
    }
    // Pins which commands pass the filter and in what order; the next check ties the file's key to
    // the same text, closing semicolon included.
    EXPECT_EQ(commands, "open-last;new-window;");
    EXPECT_EQ(value(file.get(), "Desktop Entry", "Actions"), commands);
}

}  // namespace
}  // namespace tvl
