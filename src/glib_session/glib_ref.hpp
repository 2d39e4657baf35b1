#pragma once

#include <gio/gio.h>

#include <memory>
#include <utility>

namespace tvl {

// How each reference-counted GLib type is kept alive.
template <typename T>
struct GlibRefCounting {
    static void ref(T* object) { g_object_ref(object); }
    static void unref(T* object) { g_object_unref(object); }
};

template <>
struct GlibRefCounting<GSource> {
    static void ref(GSource* source) { g_source_ref(source); }
    static void unref(GSource* source) { g_source_unref(source); }
};

template <>
struct GlibRefCounting<GMainLoop> {
    static void ref(GMainLoop* loop) { g_main_loop_ref(loop); }
    static void unref(GMainLoop* loop) { g_main_loop_unref(loop); }
};

template <>
struct GlibRefCounting<GVariant> {
    static void ref(GVariant* value) { g_variant_ref(value); }
    static void unref(GVariant* value) { g_variant_unref(value); }
};

template <>
struct GlibRefCounting<GDBusNodeInfo> {
    static void ref(GDBusNodeInfo* info) { g_dbus_node_info_ref(info); }
    static void unref(GDBusNodeInfo* info) { g_dbus_node_info_unref(info); }
};

// One owned reference. `adopt` takes over a transfer-full return; `share`
// takes a new reference on a transfer-none one, so each call site shows who owns what.
template <typename T>
class GlibRef {
public:
    GlibRef() = default;
    static GlibRef adopt(T* object) { return GlibRef{object}; }
    static GlibRef share(T* object) {
        if (object != nullptr) GlibRefCounting<T>::ref(object);
        return GlibRef{object};
    }

    GlibRef(const GlibRef&) = delete;
    GlibRef& operator=(const GlibRef&) = delete;
    GlibRef(GlibRef&& other) noexcept : object{std::exchange(other.object, nullptr)} {}
    GlibRef& operator=(GlibRef&& other) noexcept {
        if (this != &other) {
            reset();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }
    ~GlibRef() { reset(); }

    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    void reset() {
        if (object != nullptr) GlibRefCounting<T>::unref(std::exchange(object, nullptr));
    }

private:
    explicit GlibRef(T* adopted) : object{adopted} {}
    T* object = nullptr;
};

struct GlibFree {
    void operator()(gchar* text) const { g_free(text); }
};
// A string GLib handed over (transfer full), freed with g_free.
using GlibString = std::unique_ptr<gchar, GlibFree>;

struct GlibErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
// Filled through `GlibErrorSlot`, freed with g_error_free.
using GlibError = std::unique_ptr<GError, GlibErrorFree>;

// Lets a GError** out-parameter fill a GlibError: `call(..., GlibErrorSlot{error})`.
class GlibErrorSlot {
public:
    explicit GlibErrorSlot(GlibError& target) : target{target} {}
    GlibErrorSlot(const GlibErrorSlot&) = delete;
    GlibErrorSlot& operator=(const GlibErrorSlot&) = delete;
    ~GlibErrorSlot() { target.reset(raw); }
    operator GError**() { return &raw; }

private:
    GlibError& target;
    GError* raw = nullptr;
};

// A signal handler, disconnected when the guard goes.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data)
        : instance{instance}, id{g_signal_connect(instance, signal, handler, data)} {}
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& other) noexcept
        : instance{std::exchange(other.instance, nullptr)}, id{std::exchange(other.id, 0)} {}
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            instance = std::exchange(other.instance, nullptr);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~SignalConnection() { disconnect(); }

    void disconnect() {
        if (id != 0) g_signal_handler_disconnect(instance, std::exchange(id, 0));
    }

private:
    gpointer instance = nullptr;
    gulong id = 0;
};

// An attached source, removed from its context when the guard goes.
class AttachedSource {
public:
    AttachedSource() = default;
    // Takes over the creator's reference; the context holds its own.
    explicit AttachedSource(GSource* created) : source{GlibRef<GSource>::adopt(created)} {}
    AttachedSource(AttachedSource&&) noexcept = default;
    AttachedSource& operator=(AttachedSource&& other) noexcept {
        if (this != &other) {
            destroy();
            source = std::move(other.source);
        }
        return *this;
    }
    ~AttachedSource() { destroy(); }

    GSource* get() const { return source.get(); }
    void destroy() {
        if (source) g_source_destroy(source.get());
        source.reset();
    }

private:
    GlibRef<GSource> source;
};

}  // namespace tvl
