#pragma once

#include <gio/gio.h>

namespace tvl {

// The body of `reply` when it is a method return whose body has exactly this
// signature, else null; the message keeps it.
inline GVariant* methodReturnBody(GDBusMessage* reply, const char* signature) {
    if (reply == nullptr || g_dbus_message_get_message_type(reply) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        return nullptr;
    }
    GVariant* body = g_dbus_message_get_body(reply);
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE(signature))) return nullptr;
    return body;
}

}  // namespace tvl
