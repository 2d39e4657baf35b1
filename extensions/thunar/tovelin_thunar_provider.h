#pragma once
/* The module's one provider type: the way Thunar first calls into the module. */
#include <thunarx/thunarx.h>

void tovelin_thunar_provider_register_type(ThunarxProviderPlugin *plugin);
GType tovelin_thunar_provider_get_type(void);
