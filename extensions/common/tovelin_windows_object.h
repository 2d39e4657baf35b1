/* The window table published on the file manager's own bus connection: the
   object, its properties, their coalesced PropertiesChanged, and PresentFolder.
   No GTK: presenting a window is the caller's, through present. */
#ifndef TOVELIN_WINDOWS_OBJECT_H
#define TOVELIN_WINDOWS_OBJECT_H

#include <gio/gio.h>

#include "tovelin_window_table.h"

G_BEGIN_DECLS

#define TOVELIN_WINDOWS_OBJECT_PATH "/io/github/tovelin/Tovelin/FileManagerWindows"
#define TOVELIN_WINDOWS_INTERFACE "io.github.tovelin.Tovelin.FileManagerWindows1"
/* Signals go out only while this name has an owner: nobody else listens. */
#define TOVELIN_WINDOWS_LISTENER_NAME "io.github.tovelin.Tovelin"
#define TOVELIN_WINDOWS_MAX_TOKEN_BYTES 512

/* token is NULL when none was given or it broke a bound. */
typedef void (*TovelinPresentWindow)(gpointer window, const char *token, gpointer user_data);

typedef struct TovelinWindowsObject TovelinWindowsObject;

/* Reads table, which must outlive the object. */
TovelinWindowsObject *tovelin_windows_object_new(TovelinWindowTable *table, TovelinPresentWindow present,
                                                 gpointer user_data);
/* Unregisters the object and stops watching and announcing. */
void tovelin_windows_object_free(TovelinWindowsObject *object);

/* Registers the object on connection and starts watching the listener's name,
   without waiting on the bus. Once only: TRUE when the object is there. */
gboolean tovelin_windows_object_export(TovelinWindowsObject *object, GDBusConnection *connection);
/* The table changed as change says (TovelinWindowTableChange bits): announced
   from the next idle, once for all the changes made until then. */
void tovelin_windows_object_changed(TovelinWindowsObject *object, guint change);

/* Whether the listener's name has an owner, as last heard. */
gboolean tovelin_windows_object_is_heard(const TovelinWindowsObject *object);

/* token where it is short printable ASCII without spaces, else NULL. */
const char *tovelin_checked_activation_token(const char *token);

G_END_DECLS

#endif
