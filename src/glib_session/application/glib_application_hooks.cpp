/*
 * Registers a GApplication subclass at run time and passes three of its virtual calls on to an
 * ApplicationHooks object. Each override also calls the parent class's version, so GApplication's
 * own behaviour is kept. The hooks are found through qdata on the instance, which is why the
 * instance struct adds no field.
 */
#include "glib_session/application/glib_application_hooks.hpp"

namespace tvl {

namespace {

struct HookedApplication {
    GApplication parent;
};

struct HookedApplicationClass {
    GApplicationClass parent;
};

// Set by classInit, which GObject runs before the first instance exists, so no override finds it
// null.
GApplicationClass* parentClass = nullptr;

GQuark hooksQuark() { return g_quark_from_static_string("tvl-application-hooks"); }

ApplicationHooks* hooksOf(GApplication* application) {
    return static_cast<ApplicationHooks*>(g_object_get_qdata(G_OBJECT(application), hooksQuark()));
}

void beforeEmit(GApplication* application, GVariant* platformData) noexcept {
    parentClass->before_emit(application, platformData);
    if (auto* hooks = hooksOf(application)) hooks->beforeEmit(platformData);
}

// The hooks go first here and last in beforeEmit, so their pair sits inside the parent's.
void afterEmit(GApplication* application, GVariant* platformData) noexcept {
    if (auto* hooks = hooksOf(application)) hooks->afterEmit();
    parentClass->after_emit(application, platformData);
}

void addPlatformData(GApplication* application, GVariantBuilder* builder) noexcept {
    parentClass->add_platform_data(application, builder);
    if (auto* hooks = hooksOf(application)) hooks->addPlatformData(builder);
}

void classInit(gpointer klass, gpointer) noexcept {
    auto* applicationClass = static_cast<GApplicationClass*>(klass);
    parentClass = static_cast<GApplicationClass*>(g_type_class_peek_parent(klass));
    applicationClass->before_emit = beforeEmit;
    applicationClass->after_emit = afterEmit;
    applicationClass->add_platform_data = addPlatformData;
}

GType hookedApplicationType() {
    static const GType type =
        g_type_register_static_simple(G_TYPE_APPLICATION, "TvlHookedApplication", sizeof(HookedApplicationClass),
                                      classInit, sizeof(HookedApplication), nullptr, G_TYPE_FLAG_NONE);
    return type;
}

}  // namespace

GApplication* newHookedApplication(const char* id, GApplicationFlags flags, ApplicationHooks& hooks) {
    auto* application =
        G_APPLICATION(g_object_new(hookedApplicationType(), "application-id", id, "flags", flags, nullptr));
    // Attached only after construction, so hooksOf can return null until then. Without a destroy
    // notify, the application never frees the hooks.
    g_object_set_qdata(G_OBJECT(application), hooksQuark(), &hooks);
    return application;
}

}  // namespace tvl
