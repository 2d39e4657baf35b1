/* The file manager's windows as the extension knows them: for each window the
   location of each of its pages (tabs), which page is shown, and which window
   is in front. Plain GLib, no GTK: windows and pages are opaque pointers that
   are compared, never followed. Every bound on outside data lives here. */
#ifndef TOVELIN_WINDOW_TABLE_H
#define TOVELIN_WINDOW_TABLE_H

#include <glib.h>

G_BEGIN_DECLS

#define TOVELIN_WINDOW_TABLE_MAX_WINDOWS 64
#define TOVELIN_WINDOW_TABLE_MAX_PAGES 32
#define TOVELIN_WINDOW_TABLE_MAX_URI_BYTES 4096
#define TOVELIN_WINDOW_KEY_PREFIX "/io/github/tovelin/Tovelin/FileManagerWindows/window/"

/* What a call changed, as bits: what the published properties must announce. */
typedef enum {
  TOVELIN_WINDOW_TABLE_UNCHANGED = 0,
  TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED = 1 << 0,
  TOVELIN_WINDOW_TABLE_FRONT_CHANGED = 1 << 1,
} TovelinWindowTableChange;

typedef struct TovelinWindowTable TovelinWindowTable;

TovelinWindowTable *tovelin_window_table_new(void);
void tovelin_window_table_free(TovelinWindowTable *table);

/* Starts following window unless it is already followed or the table is full;
   TRUE when the window is followed afterwards. */
gboolean tovelin_window_table_track(TovelinWindowTable *table, gpointer window);
gboolean tovelin_window_table_is_tracked(const TovelinWindowTable *table, gpointer window);

/* The window now shows uri on page (NULL when the window has no pages): that
   page becomes the shown one. A NULL, over-long or non-UTF-8 uri leaves the
   page without a location. */
guint tovelin_window_table_set_location(TovelinWindowTable *table, gpointer window, gpointer page, const char *uri);
/* The window switched to page: the location that page last showed is shown. */
guint tovelin_window_table_show_page(TovelinWindowTable *table, gpointer window, gpointer page);
/* The page was closed. */
guint tovelin_window_table_remove_page(TovelinWindowTable *table, gpointer window, gpointer page);
/* A window reported active comes to the front; losing focus to another
   program's window keeps it the last one known in front. */
guint tovelin_window_table_set_active(TovelinWindowTable *table, gpointer window, gboolean active);
guint tovelin_window_table_remove(TovelinWindowTable *table, gpointer window);

/* a{sas}: each window with a location, newest first, its shown location first. */
GVariant *tovelin_window_table_locations(const TovelinWindowTable *table);
/* The front window's key, "" when none is known. */
const char *tovelin_window_table_front_key(const TovelinWindowTable *table);
/* The window whose shown location is uri byte for byte: the front window if it
   shows it, else the newest that does; NULL when none does. */
gpointer tovelin_window_table_find_showing(const TovelinWindowTable *table, const char *uri);

G_END_DECLS

#endif
