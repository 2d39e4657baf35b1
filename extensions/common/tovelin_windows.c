#include "tovelin_windows.h"

#include "tovelin_window_table.h"
#include "tovelin_windows_object.h"

/* Bounds on the walk through a window's widgets for its notebooks. */
#define TOVELIN_MAX_WALKED_WIDGETS 512
#define TOVELIN_MAX_WALK_DEPTH 16
#define TOVELIN_MAX_NOTEBOOKS 4
/* Marks a notebook whose pages are already followed. */
#define TOVELIN_NOTEBOOK_FOLLOWED "tovelin-notebook-followed"

static TovelinWindowTable *table;
static TovelinWindowsObject *object;
static gboolean export_tried;

static void present_window(gpointer window, const char *token, gpointer user_data) {
  (void)user_data;
  /* The table drops a window on its destroy, so this is still a window; checked all the same. */
  GtkWindow *gtk_window = GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : NULL;
  if (gtk_window == NULL)
    return;
  if (token != NULL)
    gtk_window_set_startup_id(gtk_window, token);
  gtk_window_present(gtk_window);
}

/* Nothing before the file manager first calls in: the module's own start-up
   must stay free of work. The connection is asked for on every call until it
   is there, never waited for. */
static gboolean started(void) {
  if (table == NULL) {
    table = tovelin_window_table_new();
    object = tovelin_windows_object_new(table, present_window, NULL);
  }
  if (!export_tried) {
    GApplication *application = g_application_get_default();
    GDBusConnection *connection = G_IS_APPLICATION(application) ? g_application_get_dbus_connection(application) : NULL;
    if (G_IS_DBUS_CONNECTION(connection)) {
      export_tried = TRUE;
      tovelin_windows_object_export(object, connection);
    }
  }
  return table != NULL;
}

static void announce(guint change) { tovelin_windows_object_changed(object, change); }

typedef struct {
  GtkNotebook *notebooks[TOVELIN_MAX_NOTEBOOKS];
  guint notebook_count;
  guint walked;
} NotebookWalk;

static void find_notebooks(GtkWidget *widget, guint depth, NotebookWalk *walk) {
  if (walk->walked >= TOVELIN_MAX_WALKED_WIDGETS || walk->notebook_count >= TOVELIN_MAX_NOTEBOOKS)
    return;
  walk->walked++;
  if (GTK_IS_NOTEBOOK(widget)) {
    /* A page's own widgets hold no further tabs of the window. */
    walk->notebooks[walk->notebook_count++] = GTK_NOTEBOOK(widget);
    return;
  }
  if (!GTK_IS_CONTAINER(widget) || depth >= TOVELIN_MAX_WALK_DEPTH)
    return;
  GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList *child = children; child != NULL; child = child->next) {
    if (GTK_IS_WIDGET(child->data))
      find_notebooks(GTK_WIDGET(child->data), depth + 1, walk);
  }
  g_list_free(children);
}

static GtkWidget *current_page(GtkNotebook *notebook) {
  const gint index = gtk_notebook_get_current_page(notebook);
  return index >= 0 ? gtk_notebook_get_nth_page(notebook, index) : NULL;
}

static void on_switch_page(GtkNotebook *notebook, GtkWidget *page, guint number, gpointer user_data) {
  (void)notebook;
  (void)number;
  announce(tovelin_window_table_show_page(table, user_data, page));
}

static void on_page_removed(GtkNotebook *notebook, GtkWidget *page, guint number, gpointer user_data) {
  (void)notebook;
  (void)number;
  announce(tovelin_window_table_remove_page(table, user_data, page));
}

/* The page the location belongs to: the current one of the notebook that has
   the keyboard focus (a split view has two), else of the first notebook; NULL
   where the window has none, and its tabs go unfollowed. Notebooks seen for
   the first time are followed from now on. */
static GtkWidget *page_of_location(GtkWindow *window) {
  NotebookWalk walk = {{NULL}, 0, 0};
  find_notebooks(GTK_WIDGET(window), 0, &walk);
  GtkWidget *focus = gtk_window_get_focus(window);
  GtkWidget *page = NULL;
  for (guint i = 0; i < walk.notebook_count; i++) {
    GtkNotebook *notebook = walk.notebooks[i];
    if (g_object_get_data(G_OBJECT(notebook), TOVELIN_NOTEBOOK_FOLLOWED) == NULL) {
      g_object_set_data(G_OBJECT(notebook), TOVELIN_NOTEBOOK_FOLLOWED, GINT_TO_POINTER(1));
      /* Tied to the window: no call after it is gone. */
      g_signal_connect_object(notebook, "switch-page", G_CALLBACK(on_switch_page), window, 0);
      g_signal_connect_object(notebook, "page-removed", G_CALLBACK(on_page_removed), window, 0);
    }
    GtkWidget *candidate = current_page(notebook);
    if (candidate == NULL)
      continue;
    if (page == NULL)
      page = candidate;
    if (focus != NULL && gtk_widget_is_ancestor(focus, candidate))
      page = candidate;
  }
  return page;
}

static void on_destroy(GtkWidget *widget, gpointer user_data) {
  (void)user_data;
  announce(tovelin_window_table_remove(table, widget));
}

static void on_is_active(GObject *window, GParamSpec *pspec, gpointer user_data) {
  (void)pspec;
  (void)user_data;
  if (GTK_IS_WINDOW(window))
    announce(tovelin_window_table_set_active(table, window, gtk_window_is_active(GTK_WINDOW(window))));
}

/* Follows a window seen for the first time: gone on its destroy even if the
   glue misses it, in front as GTK says. FALSE beyond the table's bound. */
static gboolean tracked(GtkWindow *window) {
  if (tovelin_window_table_is_tracked(table, window))
    return TRUE;
  if (!tovelin_window_table_track(table, window))
    return FALSE;
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_is_active), NULL);
  announce(tovelin_window_table_set_active(table, window, gtk_window_is_active(window)));
  return TRUE;
}

void tovelin_windows_location_changed(GtkWindow *window, const char *uri) {
  if (!GTK_IS_WINDOW(window) || !started() || !tracked(window))
    return;
  announce(tovelin_window_table_set_location(table, window, page_of_location(window), uri));
}

void tovelin_windows_active_changed(GtkWindow *window, gboolean active) {
  if (!GTK_IS_WINDOW(window) || !started())
    return;
  if (active && !tracked(window)) {
    /* Beyond the bound: the front is a window we do not know. */
    announce(tovelin_window_table_set_active(table, window, TRUE));
    return;
  }
  announce(tovelin_window_table_set_active(table, window, active));
}

void tovelin_windows_forget(GtkWindow *window) {
  if (window == NULL || table == NULL)
    return;
  announce(tovelin_window_table_remove(table, window));
}
