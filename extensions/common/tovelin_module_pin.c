/*
 * Takes one lasting use of the remembered type module, trying again on later calls until it
 * succeeds.
 */
#include "tovelin_module_pin.h"

static GTypeModule *remembered;
static gboolean held;

void tovelin_module_pin_remember(GTypeModule *module) { remembered = module; }

void tovelin_module_pin_hold(void) {
  if (held || !G_IS_TYPE_MODULE(remembered))
    return;
  held = g_type_module_use(remembered);
}
