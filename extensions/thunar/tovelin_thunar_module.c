/* The entry points Thunar looks up in a thunarx-3 module. */
#include <thunarx/thunarx.h>

#include "tovelin_thunar_provider.h"

G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin *plugin);
G_MODULE_EXPORT void thunar_extension_shutdown(void);
G_MODULE_EXPORT void thunar_extension_list_types(const GType **types, gint *n_types);

static GType provider_types[1];

/* Registering only: anything more here runs before Thunar is ready for it. Resident, so the window handlers and
   the bus object never outlive the code they point into. */
void thunar_extension_initialize(ThunarxProviderPlugin *plugin) {
  if (!THUNARX_IS_PROVIDER_PLUGIN(plugin))
    return;
  thunarx_provider_plugin_set_resident(plugin, TRUE);
  tovelin_thunar_provider_register_type(plugin);
  provider_types[0] = tovelin_thunar_provider_get_type();
}

void thunar_extension_shutdown(void) {}

void thunar_extension_list_types(const GType **types, gint *n_types) {
  if (types == NULL || n_types == NULL)
    return;
  *types = provider_types;
  *n_types = provider_types[0] == G_TYPE_INVALID ? 0 : (gint)G_N_ELEMENTS(provider_types);
}
