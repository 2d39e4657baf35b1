#include "glib_session/application/glib_actions.hpp"

#include <string>
#include <utility>

#include "glib_session/application/desktop_menu_names.hpp"

namespace tvl {

GlibActions::GlibActions(GActionMap* actionMap, const Menu& menu, Deliver deliverAction)
    : map{GlibRef<GActionMap>::share(actionMap)}, deliver{std::move(deliverAction)} {
    for (const auto* item : actionItems(menu)) {
        const std::string name{actionName(item->action)};
        auto entry = std::make_unique<Entry>();
        entry->owner = this;
        entry->action = item->action;
        entry->simpleAction = GlibRef<GSimpleAction>::adopt(g_simple_action_new(name.c_str(), nullptr));
        entry->activated = SignalConnection{entry->simpleAction.get(), "activate", G_CALLBACK(onActivate), entry.get()};
        g_action_map_add_action(map.get(), G_ACTION(entry->simpleAction.get()));
        entries.push_back(std::move(entry));
    }
}

GlibActions::~GlibActions() {
    for (const auto& entry : entries) {
        entry->activated.disconnect();
        g_action_map_remove_action(map.get(), g_action_get_name(G_ACTION(entry->simpleAction.get())));
    }
}

void GlibActions::activate(MenuAction action) { deliver(action); }

void GlibActions::onActivate(GSimpleAction*, GVariant*, gpointer entry) noexcept {
    const auto* activated = static_cast<Entry*>(entry);
    activated->owner->activate(activated->action);
}

}  // namespace tvl
