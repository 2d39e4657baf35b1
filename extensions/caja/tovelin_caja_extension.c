/* Caja's module: a location-widget provider, which Caja asks for a widget on
   every location change of every window, with the window. It never gives one
   (the calls keep coming) and tells the window table instead. */
#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-location-widget-provider.h>

#include "tovelin_module_pin.h"
#include "tovelin_windows.h"

typedef struct {
  GObject parent;
} TovelinCajaExtension;

typedef struct {
  GObjectClass parent;
} TovelinCajaExtensionClass;

static GType extension_type;

static GtkWidget *get_widget(CajaLocationWidgetProvider *provider, const char *uri, GtkWidget *window) {
  (void)provider;
  tovelin_module_pin_hold();
  if (GTK_IS_WINDOW(window))
    tovelin_windows_location_changed(GTK_WINDOW(window), uri);
  return NULL;
}

static void location_widget_provider_init(gpointer iface, gpointer data) {
  (void)data;
  CajaLocationWidgetProviderIface *provider = iface;
  provider->get_widget = get_widget;
}

static void extension_class_init(gpointer klass, gpointer data) {
  (void)klass;
  (void)data;
}

static void extension_init(GTypeInstance *instance, gpointer klass) {
  (void)instance;
  (void)klass;
}

G_MODULE_EXPORT void caja_module_initialize(GTypeModule *module);
G_MODULE_EXPORT void caja_module_shutdown(void);
G_MODULE_EXPORT void caja_module_list_types(const GType **types, int *num_types);

/* Registers the type and nothing else: work here has crashed a file manager when it
   unloaded the module again. */
G_MODULE_EXPORT void caja_module_initialize(GTypeModule *module) {
  static const GTypeInfo info = {sizeof(TovelinCajaExtensionClass),
                                 NULL,
                                 NULL,
                                 extension_class_init,
                                 NULL,
                                 NULL,
                                 sizeof(TovelinCajaExtension),
                                 0,
                                 extension_init,
                                 NULL};
  static const GInterfaceInfo provider_info = {location_widget_provider_init, NULL, NULL};
  tovelin_module_pin_remember(module);
  extension_type = g_type_module_register_type(module, G_TYPE_OBJECT, "TovelinCajaExtension", &info, 0);
  g_type_module_add_interface(module, extension_type, CAJA_TYPE_LOCATION_WIDGET_PROVIDER, &provider_info);
}

G_MODULE_EXPORT void caja_module_shutdown(void) {}

G_MODULE_EXPORT void caja_module_list_types(const GType **types, int *num_types) {
  if (types == NULL || num_types == NULL)
    return;
  *types = &extension_type;
  *num_types = extension_type != 0 ? 1 : 0;
}
