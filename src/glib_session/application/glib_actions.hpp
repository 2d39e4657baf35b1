#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <vector>

#include "glib_session/glib_ref.hpp"
#include "platform/menu.hpp"

namespace tvl {

// The menu's actions as actions of an action map (the GApplication, which
// exports them over org.gtk.Actions and org.freedesktop.Application), one per
// item that carries an action. Activating one hands its MenuAction to
// `deliver`, on the map's main context. Removed from the map when this goes.
class GlibActions {
public:
    using Deliver = std::function<void(MenuAction)>;

    GlibActions(GActionMap* map, const Menu& menu, Deliver deliver);
    GlibActions(const GlibActions&) = delete;
    GlibActions& operator=(const GlibActions&) = delete;
    ~GlibActions();

private:
    struct Entry {
        GlibActions* owner;
        MenuAction action;
        GlibRef<GSimpleAction> simpleAction;
        SignalConnection activated;
    };

    void activate(MenuAction action);
    static void onActivate(GSimpleAction* action, GVariant* parameter, gpointer entry) noexcept;

    GlibRef<GActionMap> map;
    Deliver deliver;
    // Stable addresses: each entry is its own handler's user data.
    std::vector<std::unique_ptr<Entry>> entries;
};

}  // namespace tvl
