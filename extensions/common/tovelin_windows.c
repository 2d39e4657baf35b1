/* Stand-in for the shared window table until the common code lands: accepts every call, keeps nothing. */
#include "tovelin_windows.h"

void tovelin_windows_location_changed(GtkWindow *window, const char *uri) {
    (void)window;
    (void)uri;
}

void tovelin_windows_active_changed(GtkWindow *window, gboolean active) {
    (void)window;
    (void)active;
}

void tovelin_windows_forget(GtkWindow *window) { (void)window; }
