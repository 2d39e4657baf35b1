#pragma once
/* Stand-in for the shared window table until the common code lands: the calls only. */
#include <gtk/gtk.h>
/* Called from the file manager's callbacks, on its main thread. Each call is cheap and never blocks; the first one
   sets up the table and, once the file manager's connection is there, the D-Bus object. */
void tovelin_windows_location_changed(GtkWindow *window, const char *uri); /* the window now shows uri (NULL: unknown) */
void tovelin_windows_active_changed(GtkWindow *window, gboolean active);   /* from notify::is-active */
void tovelin_windows_forget(GtkWindow *window);                            /* the window is going (destroy) */
