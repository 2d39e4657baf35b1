#pragma once

#include <gio/gio.h>

#include "glib_session/glib_ref.hpp"
#include "platform/menu.hpp"

namespace tvl {

// Refuses, before libdbusmenu sees them, com.canonical.dbusmenu requests at
// `objectPath` that name more items than `menu` has (GetGroupProperties,
// AboutToShowGroup, EventGroup) or more property names than any item has
// (GetGroupProperties, GetLayout): libdbusmenu builds its answer for every
// id asked, and keeps the memory that took. A host asks for the items it was
// shown, so no real one is refused. The refusal is the bus's
// LimitsExceeded error, so the caller does not wait for a reply.
// One guard at a time: the program has one tray menu.
class DbusmenuGroupGuard {
public:
    // `objectPath` is a literal: it is read on GDBus's thread for the rest of the process.
    DbusmenuGroupGuard(GDBusConnection* connection, const char* objectPath, const Menu& menu);
    DbusmenuGroupGuard(const DbusmenuGroupGuard&) = delete;
    DbusmenuGroupGuard& operator=(const DbusmenuGroupGuard&) = delete;
    ~DbusmenuGroupGuard();

private:
    // On GDBus's own thread, for every message the connection gets.
    static GDBusMessage* onMessage(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                   gpointer unused) noexcept;

    GlibRef<GDBusConnection> connection;
    guint filter = 0;
};

}  // namespace tvl
