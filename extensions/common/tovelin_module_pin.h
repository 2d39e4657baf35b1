/* Keeps an extension's module loaded once it has handed the host pointers into
   its code (the bus object, signal handlers): a file manager may otherwise
   unload a module whose types it holds no instance of. */
#ifndef TOVELIN_MODULE_PIN_H
#define TOVELIN_MODULE_PIN_H

#include <glib-object.h>

G_BEGIN_DECLS

/* From the module's start-up: only remembers the module. */
void tovelin_module_pin_remember(GTypeModule *module);
/* From the first call in: takes the use that keeps it loaded, once. */
void tovelin_module_pin_hold(void);

G_END_DECLS

#endif
