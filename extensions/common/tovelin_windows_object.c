/*
 * Serves a window table over D-Bus: incoming calls read the table directly, and changes go out as
 * signals from an idle callback. Creating the object only stores its pointers; export then
 * registers it and watches for the listener, whose presence decides whether changes are queued at
 * all. Change bits gather in one field until the idle runs, and the property values are read only
 * then, so a burst of updates yields one signal with the latest state. PresentFolder looks a
 * window up in the table and hands it to the supplied callback.
 */
#include "tovelin_windows_object.h"

#include <string.h>

struct TovelinWindowsObject {
  TovelinWindowTable *table;
  TovelinPresentWindow present;
  gpointer present_data;
  /* Also marks that export was attempted: once set, it stays until the object is freed, even if
     registration failed. */
  GDBusConnection *connection; /* owned once exported */
  GDBusNodeInfo *node;
  guint registration;
  guint name_watch;
  gboolean listener_present;
  guint pending_change;
  /* Zero when no announcement is queued; otherwise the id needed to cancel it. */
  guint idle_source;
};

/* The signatures here must agree with the rest of the code: the two string arguments with the (ss)
   check, the reply with (b), and each property type with the variant its getter builds. */
static const char introspection_xml[] = "<node>"
                                        "  <interface name='" TOVELIN_WINDOWS_INTERFACE "'>"
                                        "    <method name='PresentFolder'>"
                                        "      <arg type='s' name='uri' direction='in'/>"
                                        "      <arg type='s' name='activation_token' direction='in'/>"
                                        "      <arg type='b' name='presented' direction='out'/>"
                                        "    </method>"
                                        "    <property name='OpenWindowsWithLocations' type='a{sas}' access='read'/>"
                                        "    <property name='FrontWindow' type='s' access='read'/>"
                                        "  </interface>"
                                        "</node>";

/* Returns the caller's own pointer, not a copy, so the result lives only as long as the token
   passed in. */
const char *tovelin_checked_activation_token(const char *token) {
  if (token == NULL || token[0] == '\0')
    return NULL;
  /* 512 bytes are accepted; anything longer measures 513 and is refused, without scanning the
     rest. */
  const gsize length = strnlen(token, TOVELIN_WINDOWS_MAX_TOKEN_BYTES + 1);
  if (length > TOVELIN_WINDOWS_MAX_TOKEN_BYTES)
    return NULL;
  for (gsize i = 0; i < length; i++) {
    /* Printable ASCII, no space: what X11 startup ids and Wayland tokens are made of. */
    if (token[i] <= ' ' || token[i] > '~')
      return NULL;
  }
  return token;
}

/* GDBus has checked the arguments' types against the interface and answered
   InvalidArgs for any other. */
static void handle_method_call(GDBusConnection *connection, const char *sender, const char *object_path,
                               const char *interface_name, const char *method_name, GVariant *parameters,
                               GDBusMethodInvocation *invocation, gpointer user_data) {
  (void)connection;
  (void)sender;
  (void)object_path;
  (void)interface_name;
  TovelinWindowsObject *object = user_data;
  /* Each path must answer the invocation exactly once, because the return functions take ownership
     of it. */
  if (g_strcmp0(method_name, "PresentFolder") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
    g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "PresentFolder takes (ss)");
    return;
  }
  const char *uri = NULL;
  const char *token = NULL;
  /* The & form borrows both strings from parameters instead of copying them, so they are not freed
     here and are used before the reply is sent. */
  g_variant_get(parameters, "(&s&s)", &uri, &token);
  gpointer window = tovelin_window_table_find_showing(object->table, uri);
  if (window != NULL && object->present != NULL)
    object->present(window, tovelin_checked_activation_token(token), object->present_data);
  /* The answer tells whether some window shows the folder; the callback returns nothing that could
     alter it. */
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", window != NULL));
}

/* GDBus expects either a value or NULL with error set, so the fall-through for an unknown name has
   to fill in error. */
static GVariant *handle_get_property(GDBusConnection *connection, const char *sender, const char *object_path,
                                     const char *interface_name, const char *property_name, GError **error,
                                     gpointer user_data) {
  (void)connection;
  (void)sender;
  (void)object_path;
  (void)interface_name;
  const TovelinWindowsObject *object = user_data;
  if (g_strcmp0(property_name, "OpenWindowsWithLocations") == 0)
    return tovelin_window_table_locations(object->table);
  if (g_strcmp0(property_name, "FrontWindow") == 0)
    return g_variant_new_string(tovelin_window_table_front_key(object->table));
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
  return NULL;
}

/* The property setter is NULL because both properties are declared read-only. */
static const GDBusInterfaceVTable interface_vtable = {handle_method_call, handle_get_property, NULL, {0}};

TovelinWindowsObject *tovelin_windows_object_new(TovelinWindowTable *table, TovelinPresentWindow present,
                                                 gpointer user_data) {
  TovelinWindowsObject *object = g_new0(TovelinWindowsObject, 1);
  object->table = table;
  object->present = present;
  object->present_data = user_data;
  return object;
}

void tovelin_windows_object_free(TovelinWindowsObject *object) {
  if (object == NULL)
    return;
  /* The queued idle holds a bare pointer to object, so it has to be cancelled before the memory
     goes. */
  if (object->idle_source != 0)
    g_source_remove(object->idle_source);
  if (object->name_watch != 0)
    g_bus_unwatch_name(object->name_watch);
  /* Unregistering needs the connection, so this comes before the reference is dropped below. */
  if (object->registration != 0)
    g_dbus_connection_unregister_object(object->connection, object->registration);
  if (object->node != NULL)
    g_dbus_node_info_unref(object->node);
  g_clear_object(&object->connection);
  g_free(object);
}

static void listener_appeared(GDBusConnection *connection, const char *name, const char *owner, gpointer user_data) {
  (void)connection;
  (void)name;
  (void)owner;
  TovelinWindowsObject *object = user_data;
  object->listener_present = TRUE;
}

static void listener_vanished(GDBusConnection *connection, const char *name, gpointer user_data) {
  (void)connection;
  (void)name;
  TovelinWindowsObject *object = user_data;
  object->listener_present = FALSE;
}

/* GDBus delivers method calls in the thread-default main context of the thread that registers the
   object. The table has no lock, so it has to be changed from that same thread. */
gboolean tovelin_windows_object_export(TovelinWindowsObject *object, GDBusConnection *connection) {
  if (object == NULL || !G_IS_DBUS_CONNECTION(connection) || object->connection != NULL)
    return FALSE;
  object->connection = g_object_ref(connection);
  object->node = g_dbus_node_info_new_for_xml(introspection_xml, NULL);
  if (object->node == NULL || object->node->interfaces == NULL || object->node->interfaces[0] == NULL)
    return FALSE;
  /* Fails where another copy of us has the path: that copy answers. */
  object->registration = g_dbus_connection_register_object(
      connection, TOVELIN_WINDOWS_OBJECT_PATH, object->node->interfaces[0], &interface_vtable, object, NULL, NULL);
  if (object->registration == 0)
    return FALSE;
  /* The listener counts as absent until the watcher first reports an owner, so changes made before
     then are not signalled. */
  object->name_watch =
      g_bus_watch_name_on_connection(connection, TOVELIN_WINDOWS_LISTENER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     listener_appeared, listener_vanished, object, NULL);
  return TRUE;
}

gboolean tovelin_windows_object_is_heard(const TovelinWindowsObject *object) {
  return object != NULL && object->listener_present;
}

static gboolean announce_changes(gpointer user_data) {
  TovelinWindowsObject *object = user_data;
  /* Returning G_SOURCE_REMOVE ends this source. Clearing the id first lets the next change queue a
     new idle and keeps the free function from removing a source that is gone. */
  object->idle_source = 0;
  const guint change = object->pending_change;
  object->pending_change = TOVELIN_WINDOW_TABLE_UNCHANGED;
  /* The listener may have vanished between queuing and now, so its presence is tested again; the
     collected bits are then dropped. */
  if (change == TOVELIN_WINDOW_TABLE_UNCHANGED || object->registration == 0 || !object->listener_present)
    return G_SOURCE_REMOVE;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  /* Bits 1 and 2 combined give 3, which puts both properties into the same signal. */
  if ((change & TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED) != 0)
    g_variant_builder_add(&changed, "{sv}", "OpenWindowsWithLocations", tovelin_window_table_locations(object->table));
  if ((change & TOVELIN_WINDOW_TABLE_FRONT_CHANGED) != 0)
    g_variant_builder_add(&changed, "{sv}", "FrontWindow",
                          g_variant_new_string(tovelin_window_table_front_key(object->table)));
  /* Left empty because the new values travel in the signal itself. The floating reference is taken
     over by the tuple built below, so it is not unreferenced here. */
  GVariant *invalidated = g_variant_new_array(G_VARIANT_TYPE_STRING, NULL, 0);
  /* Queued on the connection, never waited on; a closed connection fails here, quietly. */
  g_dbus_connection_emit_signal(object->connection, NULL, TOVELIN_WINDOWS_OBJECT_PATH,
                                "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                g_variant_new("(sa{sv}@as)", TOVELIN_WINDOWS_INTERFACE, &changed, invalidated), NULL);
  return G_SOURCE_REMOVE;
}

void tovelin_windows_object_changed(TovelinWindowsObject *object, guint change) {
  if (object == NULL || change == TOVELIN_WINDOW_TABLE_UNCHANGED)
    return;
  /* Nobody to tell: a later Get reads the table as it is then. */
  if (object->registration == 0 || !object->listener_present)
    return;
  /* The bits add up while an idle is queued: a location change followed by a front change leaves 3
     pending and still only one source. */
  object->pending_change |= change;
  if (object->idle_source == 0)
    object->idle_source = g_idle_add(announce_changes, object);
}
