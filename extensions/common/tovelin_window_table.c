/*
 * Keeps a bounded list of windows, each with its pages in first-seen order and the index of the
 * shown one, and turns that into the published view. Every mutator looks up its window by pointer,
 * updates the pages, the shown index or the front pointer, and returns change bits for the caller
 * to announce. The shown index and the front pointer refer into the arrays, so each removal has to
 * adjust them. Setting a location or making a window active starts tracking it; showing or
 * removing a page acts only on a window already tracked. Nothing here locks, so calls must not
 * overlap.
 */
#include "tovelin_window_table.h"

#include <string.h>

typedef struct {
  /* NULL is a usable identity here: it holds a location reported before the window had a page. */
  gpointer page;
  char *uri; /* NULL: unknown */
} TovelinPage;

typedef struct {
  gpointer window;
  char *key;
  GArray *pages; /* of TovelinPage, in the order first seen */
  gint shown;    /* index into pages, -1 when none is shown */
} TovelinWindow;

struct TovelinWindowTable {
  GPtrArray *windows; /* of TovelinWindow, oldest first */
  /* Borrowed from windows, so it has to be cleared before that entry is freed. Entries are
     allocated one by one, so growth of the pointer array does not move them. */
  const TovelinWindow *front;
  guint64 next_key_number;
};

/* The array runs this for each page it drops, on single removal and on its final unref, so callers
   never free the uri of a removed page themselves. */
static void clear_page(gpointer data) {
  TovelinPage *page = data;
  g_free(page->uri);
}

static void free_window(gpointer data) {
  TovelinWindow *window = data;
  g_array_unref(window->pages);
  g_free(window->key);
  g_free(window);
}

/* The stored copy of a location, or NULL where it breaks a bound. */
static char *checked_uri(const char *uri) {
  if (uri == NULL)
    return NULL;
  /* Measured without reading past the bound: a hostile string may be long. */
  const gsize length = strnlen(uri, TOVELIN_WINDOW_TABLE_MAX_URI_BYTES + 1);
  /* The limit counts bytes, not characters: 4096 bytes pass, while a longer string measures 4097
     and is refused. An empty string counts as no location. */
  if (length == 0 || length > TOVELIN_WINDOW_TABLE_MAX_URI_BYTES || !g_utf8_validate(uri, (gssize)length, NULL))
    return NULL;
  return g_strndup(uri, length);
}

static TovelinWindow *find_window(const TovelinWindowTable *table, gpointer window, guint *index) {
  for (guint i = 0; i < table->windows->len; i++) {
    TovelinWindow *entry = g_ptr_array_index(table->windows, i);
    if (entry->window == window) {
      if (index != NULL)
        *index = i;
      return entry;
    }
  }
  return NULL;
}

static gint find_page(const TovelinWindow *window, gpointer page) {
  for (guint i = 0; i < window->pages->len; i++) {
    if (g_array_index(window->pages, TovelinPage, i).page == page)
      return (gint)i;
  }
  return -1;
}

/* NULL covers two cases: no page is shown, or the shown page has no location. Either one keeps the
   window out of the published list. */
static const char *shown_uri(const TovelinWindow *window) {
  if (window->shown < 0)
    return NULL;
  return g_array_index(window->pages, TovelinPage, (guint)window->shown).uri;
}

TovelinWindowTable *tovelin_window_table_new(void) {
  TovelinWindowTable *table = g_new0(TovelinWindowTable, 1);
  table->windows = g_ptr_array_new_with_free_func(free_window);
  table->next_key_number = 1;
  return table;
}

void tovelin_window_table_free(TovelinWindowTable *table) {
  if (table == NULL)
    return;
  g_ptr_array_unref(table->windows);
  g_free(table);
}

/* Finds the entry or appends a new one. NULL means a null window or a full table; windows already
   tracked are still found when the table is full. */
static TovelinWindow *tracked_window(TovelinWindowTable *table, gpointer window) {
  if (window == NULL)
    return NULL;
  TovelinWindow *entry = find_window(table, window, NULL);
  if (entry != NULL)
    return entry;
  if (table->windows->len >= TOVELIN_WINDOW_TABLE_MAX_WINDOWS)
    return NULL;
  entry = g_new0(TovelinWindow, 1);
  entry->window = window;
  /* Numbers are never reused, so a key that went never names another window. */
  entry->key = g_strdup_printf(TOVELIN_WINDOW_KEY_PREFIX "%" G_GUINT64_FORMAT, table->next_key_number++);
  entry->pages = g_array_new(FALSE, TRUE, sizeof(TovelinPage));
  g_array_set_clear_func(entry->pages, clear_page);
  /* Zeroed memory would mean that page 0 is shown, although the array is still empty. */
  entry->shown = -1;
  g_ptr_array_add(table->windows, entry);
  return entry;
}

gboolean tovelin_window_table_track(TovelinWindowTable *table, gpointer window) {
  return table != NULL && tracked_window(table, window) != NULL;
}

gboolean tovelin_window_table_is_tracked(const TovelinWindowTable *table, gpointer window) {
  return table != NULL && window != NULL && find_window(table, window, NULL) != NULL;
}

/* A page seen for the first time; where the window has too many, the oldest
   one not shown makes room. */
static gint add_page(TovelinWindow *window, gpointer page) {
  if (window->pages->len >= TOVELIN_WINDOW_TABLE_MAX_PAGES) {
    /* Index 0 is the oldest page, so it goes unless it is the shown one, in which case index 1
       goes. With 32 pages and shown at 5, page 0 is dropped, shown becomes 4 to stay on the same
       page, and the new page lands at index 31. */
    const guint evicted = window->shown == 0 ? 1u : 0u;
    g_array_remove_index(window->pages, evicted);
    if (window->shown > (gint)evicted)
      window->shown--;
  }
  TovelinPage added = {page, NULL};
  g_array_append_val(window->pages, added);
  return (gint)window->pages->len - 1;
}

guint tovelin_window_table_set_location(TovelinWindowTable *table, gpointer window, gpointer page, const char *uri) {
  if (table == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  TovelinWindow *entry = tracked_window(table, window);
  if (entry == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  gint index = find_page(entry, page);
  if (index < 0)
    index = add_page(entry, page);
  TovelinPage *stored = &g_array_index(entry->pages, TovelinPage, (guint)index);
  char *checked = checked_uri(uri);
  /* Compared before the old string is freed. Two NULLs compare equal, so repeating an unknown
     location on the shown page reports no change. */
  const gboolean same_uri = g_strcmp0(stored->uri, checked) == 0;
  const gboolean same_page = entry->shown == index;
  g_free(stored->uri);
  stored->uri = checked;
  entry->shown = index;
  return same_uri && same_page ? TOVELIN_WINDOW_TABLE_UNCHANGED : TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED;
}

guint tovelin_window_table_show_page(TovelinWindowTable *table, gpointer window, gpointer page) {
  if (table == NULL || window == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  TovelinWindow *entry = find_window(table, window, NULL);
  if (entry == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  gint index = find_page(entry, page);
  if (index < 0 && page != NULL) {
    /* A location told before the window had a page to put it on belongs to
       the first page it shows. */
    index = find_page(entry, NULL);
    /* Only the pointer is replaced, so the entry keeps its location and its index. If that entry
       was already shown, the call ends up reporting no change. */
    if (index >= 0)
      g_array_index(entry->pages, TovelinPage, (guint)index).page = page;
  }
  if (index < 0)
    index = add_page(entry, page); /* a new tab: its location follows */
  if (entry->shown == index)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  entry->shown = index;
  return TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED;
}

guint tovelin_window_table_remove_page(TovelinWindowTable *table, gpointer window, gpointer page) {
  if (table == NULL || window == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  TovelinWindow *entry = find_window(table, window, NULL);
  if (entry == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  const gint index = find_page(entry, page);
  if (index < 0)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  /* Both facts are read before the removal, which frees the uri and shifts the later indices. */
  const gboolean listed = g_array_index(entry->pages, TovelinPage, (guint)index).uri != NULL;
  const gboolean was_shown = entry->shown == index;
  g_array_remove_index(entry->pages, (guint)index);
  /* Removing page 1 while page 3 is shown moves shown to 2, still the same page. Removing a page
     after the shown one leaves the index alone. */
  if (was_shown)
    entry->shown = -1; /* the notebook's switch to another page follows */
  else if (entry->shown > index)
    entry->shown--;
  return listed || was_shown ? TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED : TOVELIN_WINDOW_TABLE_UNCHANGED;
}

guint tovelin_window_table_set_active(TovelinWindowTable *table, gpointer window, gboolean active) {
  if (table == NULL || window == NULL || !active)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  /* A window beyond the bound in front: no window we know is. */
  const TovelinWindow *entry = tracked_window(table, window);
  /* Beyond the window limit entry is NULL, so this clears a known front window, or reports nothing
     if none was known. */
  if (table->front == entry)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  table->front = entry;
  return TOVELIN_WINDOW_TABLE_FRONT_CHANGED;
}

guint tovelin_window_table_remove(TovelinWindowTable *table, gpointer window) {
  if (table == NULL || window == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  guint index = 0;
  const TovelinWindow *entry = find_window(table, window, &index);
  if (entry == NULL)
    return TOVELIN_WINDOW_TABLE_UNCHANGED;
  /* A window without a shown location was not in the published list, so its removal leaves that
     list as it was, even if hidden pages had locations. */
  guint change = shown_uri(entry) != NULL ? TOVELIN_WINDOW_TABLE_LOCATIONS_CHANGED : TOVELIN_WINDOW_TABLE_UNCHANGED;
  /* Has to come before the removal below, which frees the entry that front points to. */
  if (table->front == entry) {
    table->front = NULL;
    change |= TOVELIN_WINDOW_TABLE_FRONT_CHANGED;
  }
  g_ptr_array_remove_index(table->windows, index);
  return change;
}

GVariant *tovelin_window_table_locations(const TovelinWindowTable *table) {
  GVariantBuilder windows;
  g_variant_builder_init(&windows, G_VARIANT_TYPE("a{sas}"));
  /* Entries are appended as they are first seen, so walking backwards gives newest first. A NULL
     table yields an empty dictionary. */
  for (guint i = table != NULL ? table->windows->len : 0; i > 0; i--) {
    const TovelinWindow *entry = g_ptr_array_index(table->windows, i - 1);
    const char *shown = shown_uri(entry);
    /* Without its shown location a window's list would put another first. */
    if (shown == NULL)
      continue;
    GVariantBuilder locations;
    g_variant_builder_init(&locations, G_VARIANT_TYPE_STRING_ARRAY);
    g_variant_builder_add(&locations, "s", shown);
    /* With pages A, B, C and B shown, the list reads B, A, C. Hidden pages without a location are
       skipped. */
    for (guint p = 0; p < entry->pages->len; p++) {
      const char *uri = g_array_index(entry->pages, TovelinPage, p).uri;
      if ((gint)p != entry->shown && uri != NULL)
        g_variant_builder_add(&locations, "s", uri);
    }
    /* Adding the inner builder by address also ends it, so it needs no separate end or clear. The
       key is copied into the variant. */
    g_variant_builder_add(&windows, "{sas}", entry->key, &locations);
  }
  return g_variant_builder_end(&windows);
}

/* The returned key still belongs to the table and goes when its window is removed; copy it to keep
   it longer. */
const char *tovelin_window_table_front_key(const TovelinWindowTable *table) {
  return table != NULL && table->front != NULL ? table->front->key : "";
}

gpointer tovelin_window_table_find_showing(const TovelinWindowTable *table, const char *uri) {
  if (table == NULL || uri == NULL)
    return NULL;
  if (table->front != NULL && g_strcmp0(shown_uri(table->front), uri) == 0)
    return table->front->window;
  for (guint i = table->windows->len; i > 0; i--) {
    const TovelinWindow *entry = g_ptr_array_index(table->windows, i - 1);
    /* A window with no shown location compares as NULL and cannot match, since uri is not NULL
       here. */
    if (g_strcmp0(shown_uri(entry), uri) == 0)
      return entry->window;
  }
  return NULL;
}
