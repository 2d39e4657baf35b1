#include "tovelin_window_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Windows and pages are compared, never followed: any distinct addresses do.
int windows[70];
int pages[40];
gpointer window(int n) { return &windows[n]; }
gpointer page(int n) { return &pages[n]; }

class Table {
public:
    Table() : table{tovelin_window_table_new()} {}
    ~Table() { tovelin_window_table_free(table); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    TovelinWindowTable* get() { return table; }

    // The published list as text: "key:[shown, other...] key:[...]".
    std::string locations() {
        GVariant* value = tovelin_window_table_locations(table);
        g_variant_ref_sink(value);
        std::string text;
        GVariantIter windowsIter;
        g_variant_iter_init(&windowsIter, value);
        const char* key = nullptr;
        GVariantIter* uris = nullptr;
        while (g_variant_iter_next(&windowsIter, "{&sas}", &key, &uris)) {
            std::string name{key};
            const std::string prefix{TOVELIN_WINDOW_KEY_PREFIX};
            text += (text.empty() ? "" : " ") + (name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : "?" + name) +
                    ":[";
            const char* uri = nullptr;
            bool first = true;
            while (g_variant_iter_next(uris, "&s", &uri)) {
                text += (first ? "" : ",") + std::string{uri};
                first = false;
            }
            text += "]";
            g_variant_iter_free(uris);
        }
        g_variant_unref(value);
        return text;
    }
    std::string front() { return tovelin_window_table_front_key(table); }

private:
    TovelinWindowTable* table;
};

constexpr guint kLocations = TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED;
constexpr guint kFront = TOVELIN_WINDOW_TABLE_FRONT_CHANGED;
constexpr guint kNone = TOVELIN_WINDOW_TABLE_UNCHANGED;

TEST(WindowTable, ListsWindowsNewestFirstEachWithItsShownLocationFirst) {
    Table table;
    EXPECT_EQ(tovelin_window_table_set_location(table.get(), window(1), page(1), "file:///a"), kLocations);
    EXPECT_EQ(tovelin_window_table_set_location(table.get(), window(2), page(2), "file:///b"), kLocations);
    EXPECT_EQ(table.locations(), "2:[file:///b] 1:[file:///a]");

    // A second tab, then back to the first: each page keeps what it last showed.
    EXPECT_EQ(tovelin_window_table_show_page(table.get(), window(1), page(3)), kLocations);
    EXPECT_EQ(table.locations(), "2:[file:///b]") << "a new tab shows nothing known yet";
    EXPECT_EQ(tovelin_window_table_set_location(table.get(), window(1), page(3), "file:///c"), kLocations);
    EXPECT_EQ(table.locations(), "2:[file:///b] 1:[file:///c,file:///a]");
    EXPECT_EQ(tovelin_window_table_show_page(table.get(), window(1), page(1)), kLocations);
    EXPECT_EQ(table.locations(), "2:[file:///b] 1:[file:///a,file:///c]");
    EXPECT_EQ(tovelin_window_table_show_page(table.get(), window(1), page(1)), kNone);
    EXPECT_EQ(tovelin_window_table_set_location(table.get(), window(1), page(1), "file:///a"), kNone);

    // Closing a tab, then a window; a key that went is never given again.
    EXPECT_EQ(tovelin_window_table_remove_page(table.get(), window(1), page(3)), kLocations);
    EXPECT_EQ(tovelin_window_table_remove(table.get(), window(2)), kLocations);
    EXPECT_EQ(tovelin_window_table_set_location(table.get(), window(2), page(2), "file:///b"), kLocations);
    EXPECT_EQ(table.locations(), "3:[file:///b] 1:[file:///a]");
}

TEST(WindowTable, PutsALocationToldBeforeTheWindowHadAPageOnItsFirstPage) {
    Table table;
    tovelin_window_table_set_location(table.get(), window(1), nullptr, "file:///a");
    EXPECT_EQ(tovelin_window_table_show_page(table.get(), window(1), page(1)), kNone);
    EXPECT_EQ(table.locations(), "1:[file:///a]");
    // A window without a notebook at all: its one location follows each change.
    tovelin_window_table_set_location(table.get(), window(2), nullptr, "file:///b");
    tovelin_window_table_set_location(table.get(), window(2), nullptr, "file:///c");
    EXPECT_EQ(table.locations(), "2:[file:///c] 1:[file:///a]");
}

TEST(WindowTable, StoresNoLocationBeyondItsBounds) {
    const std::string longest = "file:///" + std::string(TOVELIN_WINDOW_TABLE_MAX_URI_BYTES - 8, 'x');
    struct Case {
        const char* name;
        std::string uri;
        bool stored;
    };
    const std::vector<Case> cases{
        {"the longest kept", longest, true},
        {"a byte longer", longest + "x", false},
        {"not UTF-8", "file:///caf\xe9", false},
        {"empty", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Table table;
        tovelin_window_table_set_location(table.get(), window(1), page(1), "file:///before");
        tovelin_window_table_set_location(table.get(), window(1), page(1), row.uri.c_str());
        EXPECT_EQ(table.locations(), row.stored ? "1:[" + row.uri + "]" : "") << "the window keeps no stale location";
    }
    Table table;
    tovelin_window_table_set_location(table.get(), window(1), page(1), nullptr);
    EXPECT_EQ(tovelin_window_table_set_location(table.get(), nullptr, page(1), "file:///a"), kNone);
    EXPECT_EQ(table.locations(), "");
}

TEST(WindowTable, FollowsAtMostItsBoundOfWindowsAndPages) {
    Table table;
    for (int n = 0; n < TOVELIN_WINDOW_TABLE_MAX_WINDOWS; n++)
        ASSERT_TRUE(tovelin_window_table_track(table.get(), window(n)));
    EXPECT_FALSE(tovelin_window_table_track(table.get(), window(TOVELIN_WINDOW_TABLE_MAX_WINDOWS)));
    EXPECT_EQ(
        tovelin_window_table_set_location(table.get(), window(TOVELIN_WINDOW_TABLE_MAX_WINDOWS), page(1), "file:///a"),
        kNone);
    EXPECT_EQ(table.locations(), "");

    // Pages beyond the bound push out the oldest, never the one shown.
    Table tabs;
    tovelin_window_table_set_location(tabs.get(), window(1), page(0), "file:///0");
    for (int n = 1; n <= TOVELIN_WINDOW_TABLE_MAX_PAGES; n++) {
        tovelin_window_table_set_location(tabs.get(), window(1), page(n), ("file:///" + std::to_string(n)).c_str());
        tovelin_window_table_show_page(tabs.get(), window(1), page(0));
    }
    const std::string listed = tabs.locations();
    EXPECT_EQ(listed.rfind("1:[file:///0,file:///2,", 0), 0U) << listed;
    EXPECT_NE(listed.find(",file:///32]"), std::string::npos) << listed;
}

TEST(WindowTable, KeepsTheWindowLastReportedActiveInFrontUntilItGoes) {
    Table table;
    EXPECT_EQ(table.front(), "");
    tovelin_window_table_set_location(table.get(), window(1), page(1), "file:///a");
    tovelin_window_table_set_location(table.get(), window(2), page(2), "file:///b");
    const std::string first = std::string{TOVELIN_WINDOW_KEY_PREFIX} + "1";
    const std::string second = std::string{TOVELIN_WINDOW_KEY_PREFIX} + "2";

    EXPECT_EQ(tovelin_window_table_set_active(table.get(), window(1), TRUE), kFront);
    EXPECT_EQ(table.front(), first);
    EXPECT_EQ(tovelin_window_table_set_active(table.get(), window(1), TRUE), kNone);
    // Another program's window took the focus: ours is still the last in front.
    EXPECT_EQ(tovelin_window_table_set_active(table.get(), window(1), FALSE), kNone);
    EXPECT_EQ(table.front(), first);
    EXPECT_EQ(tovelin_window_table_set_active(table.get(), window(2), TRUE), kFront);
    EXPECT_EQ(table.front(), second);
    EXPECT_EQ(tovelin_window_table_remove(table.get(), window(1)), kLocations);
    EXPECT_EQ(tovelin_window_table_remove(table.get(), window(2)), kLocations | kFront);
    EXPECT_EQ(table.front(), "");

    // A window beyond the bound in front: none we know is.
    Table full;
    for (int n = 0; n < TOVELIN_WINDOW_TABLE_MAX_WINDOWS; n++) tovelin_window_table_track(full.get(), window(n));
    tovelin_window_table_set_active(full.get(), window(0), TRUE);
    EXPECT_EQ(tovelin_window_table_set_active(full.get(), window(TOVELIN_WINDOW_TABLE_MAX_WINDOWS), TRUE), kFront);
    EXPECT_EQ(full.front(), "");
}

TEST(WindowTable, FindsTheFrontWindowShowingALocationElseTheNewest) {
    Table table;
    tovelin_window_table_set_location(table.get(), window(1), page(1), "file:///a");
    tovelin_window_table_set_location(table.get(), window(2), page(2), "file:///a");
    tovelin_window_table_set_location(table.get(), window(3), page(3), "file:///b");
    EXPECT_EQ(tovelin_window_table_find_showing(table.get(), "file:///a"), window(2));
    tovelin_window_table_set_active(table.get(), window(1), TRUE);
    EXPECT_EQ(tovelin_window_table_find_showing(table.get(), "file:///a"), window(1));
    // Byte for byte, and only the shown location.
    EXPECT_EQ(tovelin_window_table_find_showing(table.get(), "file:///a/"), nullptr);
    tovelin_window_table_show_page(table.get(), window(3), page(4));
    EXPECT_EQ(tovelin_window_table_find_showing(table.get(), "file:///b"), nullptr);
    EXPECT_EQ(tovelin_window_table_find_showing(table.get(), nullptr), nullptr);
}

}  // namespace
