#include "tovelin_thunar_provider.h"

#include "thunar_window_follower.h"

typedef struct {
  GObject parent;
} TovelinThunarProvider;

typedef struct {
  GObjectClass parent_class;
} TovelinThunarProviderClass;

static void tovelin_thunar_provider_menu_provider_init(ThunarxMenuProviderIface *iface);

/* A menu provider that offers no items: Thunar makes its menu providers as it starts, the earliest moment it calls
   into a module after loading it. */
THUNARX_DEFINE_TYPE_WITH_CODE(TovelinThunarProvider, tovelin_thunar_provider, G_TYPE_OBJECT,
                              THUNARX_IMPLEMENT_INTERFACE(THUNARX_TYPE_MENU_PROVIDER,
                                                          tovelin_thunar_provider_menu_provider_init))

/* Each call is also a chance to start following, should the first idle have come before the application. */
static GList *no_file_menu_items(ThunarxMenuProvider *provider, GtkWidget *window, GList *files) {
  (void)provider;
  (void)window;
  (void)files;
  thunar_window_follower_start();
  return NULL;
}

static GList *no_folder_menu_items(ThunarxMenuProvider *provider, GtkWidget *window, ThunarxFileInfo *folder) {
  (void)provider;
  (void)window;
  (void)folder;
  thunar_window_follower_start();
  return NULL;
}

static void tovelin_thunar_provider_menu_provider_init(ThunarxMenuProviderIface *iface) {
  iface->get_file_menu_items = no_file_menu_items;
  iface->get_folder_menu_items = no_folder_menu_items;
}

static void tovelin_thunar_provider_class_init(TovelinThunarProviderClass *klass) { (void)klass; }

static gboolean start_following(gpointer unused) {
  (void)unused;
  thunar_window_follower_start();
  return G_SOURCE_REMOVE;
}

/* The provider is made before Thunar's first window joins the application: the windows are followed from the
   next idle, once it has. */
static void tovelin_thunar_provider_init(TovelinThunarProvider *provider) {
  (void)provider;
  static gboolean scheduled = FALSE;
  if (scheduled)
    return;
  scheduled = TRUE;
  g_idle_add(start_following, NULL);
}
