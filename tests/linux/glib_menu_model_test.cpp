/*
 * Turns menus into GMenuModels with makeMenuModel and compares them as lines of text. render walks
 * a model recursively and asks attribute for each item's label, action and accelerator, so the
 * nesting of sections and submenus, and any attribute that should not be there, shows up in one
 * vector comparison.
 */
#include "glib_session/application/glib_menu_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glib_session/glib_ref.hpp"

namespace tvl {
namespace {

std::string attribute(GMenuModel* model, int index, const char* name) {
    gchar* text = nullptr;
    // The lookup fails when the attribute is absent or is not a string, and the line then carries
    // no trace of it. On success the text is a fresh allocation that the caller must free, which
    // GlibString takes over.
    if (!g_menu_model_get_item_attribute(model, index, name, "s", &text)) return "";
    const GlibString owned{text};
    return std::string{" "} + name + "=" + owned.get();
}

// One line per item, a linked section or submenu's items indented below it.
void render(GMenuModel* model, const std::string& indent, std::vector<std::string>& lines) {
    for (int index = 0; index < g_menu_model_get_n_items(model); ++index) {
        // The link comes back as a new reference or as null, so it is adopted rather than shared,
        // and a null one means the item is no section.
        const auto section = GlibRef<GMenuModel>::adopt(g_menu_model_get_item_link(model, index, G_MENU_LINK_SECTION));
        if (section) {
            lines.push_back(indent + "section");
            render(section.get(), indent + "  ", lines);
            // A section is shown by its heading and its items alone; whatever attributes the
            // linking item has are not printed.
            continue;
        }
        // The accelerator is printed whenever there is one, so an expected line without "accel="
        // also proves that none was set. Item "A" has the key "o", yet its line must be "item
        // label=A action=app.open-last".
        lines.push_back(indent + "item" + attribute(model, index, G_MENU_ATTRIBUTE_LABEL) +
                        attribute(model, index, G_MENU_ATTRIBUTE_ACTION) + attribute(model, index, "accel"));
        const auto submenu = GlibRef<GMenuModel>::adopt(g_menu_model_get_item_link(model, index, G_MENU_LINK_SUBMENU));
        if (submenu) {
            lines.push_back(indent + "  submenu");
            render(submenu.get(), indent + "    ", lines);
        }
    }
}

// With the defaults an item has neither action nor key, and its line is expected to hold the label
// alone, as in "item label=B".
MenuItem item(const std::string& title, MenuAction action = MenuAction::none, const std::string& key = "") {
    MenuItem made;
    made.title = title;
    made.action = action;
    made.keyEquivalent = key;
    return made;
}

// No item carries an accelerator, whatever its key equivalent: no window of the program's could take the keys.
TEST(GlibMenuModel, SeparatorsSplitSectionsAndTitlesKeepTheirUnderscores) {
    const auto separator = MenuItem::separatorItem();
    struct Row {
        const char* name;
        std::vector<MenuItem> items;
        std::vector<std::string> expected;
    };
    // A menu without separators puts its items straight in the model, while a split one holds only
    // sections, whose items render indents by two spaces. The underscore is expected doubled,
    // since GTK shows "__" in a label as one underscore and takes a single one as the mark of an
    // access key.
    const std::vector<Row> rows{
        {"no separator: the items themselves",
         {item("A", MenuAction::menuOpenLast, "o"), item("B")},
         {"item label=A action=app.open-last", "item label=B"}},
        {"one separator: two sections",
         {item("A"), separator, item("Quit", MenuAction::terminate, "q")},
         {"section", "  item label=A", "section", "  item label=Quit action=app.quit"}},
        {"separators at the ends and in a row separate nothing",
         {separator, item("A"), separator, separator, item("B"), separator},
         {"section", "  item label=A", "section", "  item label=B"}},
        {"an underscore is shown, not taken as the access key", {item("my_folder")}, {"item label=my__folder"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Menu menu;
        menu.items = row.items;
        const auto model = makeMenuModel(menu);
        std::vector<std::string> lines;
        render(model.get(), "", lines);
        EXPECT_EQ(lines, row.expected);
    }
}

TEST(GlibMenuModel, AnUntitledItemWithASubmenuIsLabelledWithTheProgramsName) {
    MenuItem topLevel;
    // The top-level title stays empty while the submenu has an item, which is the case that brings
    // in the program's name. That item's line starts with four spaces, the indent render adds
    // below "submenu".
    topLevel.submenu = Menu{.title = "", .items = {item("New", MenuAction::menuOpenNew, "n")}};
    Menu menu;
    menu.items.push_back(topLevel);
    std::vector<std::string> lines;
    // The temporary model lives until the end of this full expression, so the raw pointer stays
    // valid for the whole of render.
    render(makeMenuModel(menu).get(), "", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"item label=Tovelin", "  submenu",
                                               "    item label=New action=app.new-window"}));
}

}  // namespace
}  // namespace tvl
