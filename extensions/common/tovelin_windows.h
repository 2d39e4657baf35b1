/* What an extension's glue tells the shared window table, from the file
   manager's callbacks on its main thread. Each call is cheap and never blocks;
   the first one sets up the table and, once the file manager's connection to
   the session bus is there, the D-Bus object. */
#ifndef TOVELIN_WINDOWS_H
#define TOVELIN_WINDOWS_H

#include <gtk/gtk.h>

G_BEGIN_DECLS

/* The window now shows uri (NULL: unknown). */
void tovelin_windows_location_changed(GtkWindow *window, const char *uri);
/* From notify::is-active. */
void tovelin_windows_active_changed(GtkWindow *window, gboolean active);
/* The window is going (destroy). */
void tovelin_windows_forget(GtkWindow *window);

G_END_DECLS

#endif
