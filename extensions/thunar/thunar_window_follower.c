#include "thunar_window_follower.h"

#include <gtk/gtk.h>
#include <thunarx/thunarx.h>

#include "tovelin_windows.h"

/* Thunar's own property on its windows, not thunarx API: a window qualifies only where it is there and holds a
   file info, so another Thunar (or another window of this one) is simply not followed. */
static const char kCurrentDirectory[] = "current-directory";
static const char kFollowedKey[] = "tovelin-followed";

static gboolean shows_directories(GtkWindow *window) {
  const GParamSpec *spec = g_object_class_find_property(G_OBJECT_GET_CLASS(window), kCurrentDirectory);
  return spec != NULL && (spec->flags & G_PARAM_READABLE) != 0 && g_type_is_a(spec->value_type, G_TYPE_OBJECT) &&
         g_type_is_a(spec->value_type, THUNARX_TYPE_FILE_INFO);
}

/* The URI of the folder the window shows; NULL when it shows none or gives something else. */
static char *current_directory_uri(GtkWindow *window) {
  GObject *directory = NULL;
  g_object_get(window, kCurrentDirectory, &directory, NULL);
  if (directory == NULL)
    return NULL;
  char *uri = NULL;
  if (THUNARX_IS_FILE_INFO(directory)) {
    GFile *location = thunarx_file_info_get_location(THUNARX_FILE_INFO(directory));
    if (G_IS_FILE(location))
      uri = g_file_get_uri(location);
    if (location != NULL)
      g_object_unref(location);
  }
  g_object_unref(directory);
  return uri;
}

static void report_location(GtkWindow *window) {
  char *uri = current_directory_uri(window);
  tovelin_windows_location_changed(window, uri);
  g_free(uri);
}

static void on_current_directory(GObject *window, GParamSpec *spec, gpointer unused) {
  (void)spec;
  (void)unused;
  report_location(GTK_WINDOW(window));
}

static void follow(GtkWindow *window) {
  if (!GTK_IS_WINDOW(window) || !shows_directories(window))
    return;
  if (g_object_get_data(G_OBJECT(window), kFollowedKey) != NULL)
    return;
  g_object_set_data(G_OBJECT(window), kFollowedKey, GINT_TO_POINTER(1));
  /* The handler goes with the window; the module stays loaded for the whole run (resident). Which window is
     active, and its end, the table follows itself from the window's first report. */
  g_signal_connect(window, "notify::current-directory", G_CALLBACK(on_current_directory), NULL);
  report_location(window);
}

static void on_window_added(GtkApplication *application, GtkWindow *window, gpointer unused) {
  (void)application;
  (void)unused;
  follow(window);
}

void thunar_window_follower_start(void) {
  static gboolean started = FALSE;
  if (started)
    return;
  GApplication *application = g_application_get_default();
  if (application == NULL || !GTK_IS_APPLICATION(application))
    return;
  started = TRUE;
  g_signal_connect(application, "window-added", G_CALLBACK(on_window_added), NULL);
  for (GList *window = gtk_application_get_windows(GTK_APPLICATION(application)); window != NULL;
       window = window->next) {
    follow(window->data);
  }
}
