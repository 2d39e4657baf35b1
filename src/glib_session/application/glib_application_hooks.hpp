#pragma once

#include <gio/gio.h>

namespace tvl {

// What GApplication offers only to a subclass: the platform data of each
// call from the bus (Activate, Open, ActivateAction, org.gtk.Actions),
// around its delivery, and the platform data a second start sends to the
// running instance.
class ApplicationHooks {
public:
    virtual ~ApplicationHooks() = default;
    virtual void beforeEmit(GVariant* platformData) = 0;
    virtual void afterEmit() = 0;
    virtual void addPlatformData(GVariantBuilder* builder) = 0;
};

// A GApplication (transfer full) that calls `hooks`, which must outlive it.
GApplication* newHookedApplication(const char* id, GApplicationFlags flags, ApplicationHooks& hooks);

}  // namespace tvl
