#pragma once

#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "linux/private_session_bus.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl::test {

// How the peer below answers one of its methods.
enum class Reply {
    takes,
    // Its own error, as Thunar's NotSupported for Open.
    refuses,
    // Never, until released.
    holds,
    // UnknownMethod, as from a program without it.
    lacks,
};

// A file manager on its own connection, served by the test's main context
// (the one the workspace's calls go out from, so a blocking call would never
// be answered): owns org.freedesktop.FileManager1 with ShowFolders and
// OpenWindowsWithLocations; with an application name, owns it too and serves
// org.freedesktop.Application (Open, ActivateAction) where a GApplication
// does; with the extension, our PresentFolder. Records each call, and each
// query of its windows as "Get".
class FileManagerPeer {
public:
    struct Options {
        // A literal: GCC 12 at -O3 takes a std::string here, in the tests'
        // designated-initialiser tables, for uninitialised.
        const char* applicationName = "";
        bool extension = false;
        // PresentFolder's answer, when it takes the call.
        bool presents = true;
        // Whether it takes org.freedesktop.FileManager1 (a squatter or a forger does not).
        bool ownsFileManagerName = true;
    };

    FileManagerPeer(const std::string& address, Options options)
        : options{std::move(options)}, applicationName{this->options.applicationName} {
        connection = connectPeer(address);
        node = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kXml, nullptr));
        static const GDBusInterfaceVTable vtable{
            .method_call = onMethodCall, .get_property = onGetProperty, .set_property = nullptr, .padding = {}};
        const auto add = [&](const char* path, const char* interface) {
            registrations.push_back(g_dbus_connection_register_object(
                connection.get(), path, g_dbus_node_info_lookup_interface(node.get(), interface), &vtable, this,
                nullptr, nullptr));
        };
        add("/org/freedesktop/FileManager1", "org.freedesktop.FileManager1");
        if (!applicationName.empty()) {
            std::string path = "/" + applicationName;
            std::ranges::replace(path, '.', '/');
            std::ranges::replace(path, '-', '_');
            add(path.c_str(), "org.freedesktop.Application");
            ownsName = ownName(connection.get(), applicationName.c_str());
        }
        if (this->options.extension) {
            add("/io/github/tovelin/Tovelin/FileManagerWindows", "io.github.tovelin.Tovelin.FileManagerWindows1");
        }
        const bool ownsApplication = applicationName.empty() || ownsName;
        ownsName = ownsApplication &&
                   (!this->options.ownsFileManagerName || ownName(connection.get(), "org.freedesktop.FileManager1"));
    }
    FileManagerPeer(const FileManagerPeer&) = delete;
    FileManagerPeer& operator=(const FileManagerPeer&) = delete;
    ~FileManagerPeer() {
        for (auto& invocation : held) {
            // Takes the reference the handler was given; the holder drops its own.
            g_dbus_method_invocation_return_dbus_error(invocation.get(), "org.freedesktop.DBus.Error.Failed", "");
        }
        for (const guint registration : registrations)
            g_dbus_connection_unregister_object(connection.get(), registration);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }

    GDBusConnection* bus() const { return connection.get(); }
    // Gives up its application name, which a squatter may then take.
    void releaseApplicationName() {
        const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
            g_variant_new("(s)", applicationName.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            nullptr));
    }
    std::string uniqueName() const { return g_dbus_connection_get_unique_name(connection.get()); }

    // Answers every call held so far, as if it had just got to them.
    void release() {
        auto waiting = std::move(held);
        held.clear();
        for (auto& invocation : waiting) answer(invocation.get(), Reply::takes);
    }

    struct Call {
        std::string method;
        // The folder (for ActivateAction, the action).
        std::string uri;
        std::string token;
    };

    // The methods called, in order.
    std::vector<std::string> methods() const {
        std::vector<std::string> names;
        for (const auto& call : calls) names.push_back(call.method);
        return names;
    }

    bool ownsName = false;
    std::map<std::string, Reply> replies;
    std::vector<Call> calls;
    // Its OpenWindowsWithLocations: window to locations.
    std::map<std::string, std::vector<std::string>> windows;

private:
    static constexpr const char* kXml = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <property name="OpenWindowsWithLocations" type="a{sas}" access="read"/>
  </interface>
  <interface name="org.freedesktop.Application">
    <method name="Open"><arg type="as" direction="in"/><arg type="a{sv}" direction="in"/></method>
    <method name="ActivateAction"><arg type="s" direction="in"/><arg type="av" direction="in"/><arg type="a{sv}" direction="in"/></method>
  </interface>
  <interface name="io.github.tovelin.Tovelin.FileManagerWindows1">
    <method name="PresentFolder"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  </interface>
</node>)";

    static std::string tokenIn(GVariant* platformData) {
        const gchar* token = nullptr;
        return g_variant_lookup(platformData, "activation-token", "&s", &token) ? token : "";
    }

    static std::string firstUri(GVariant* uris) {
        const gchar* uri = nullptr;
        return g_variant_n_children(uris) > 0 ? (g_variant_get_child(uris, 0, "&s", &uri), std::string{uri}) : "";
    }

    static Call describe(const gchar* method, GVariant* parameters) {
        const std::string name{method};
        if (name == "PresentFolder") {
            const gchar* uri = nullptr;
            const gchar* token = nullptr;
            g_variant_get(parameters, "(&s&s)", &uri, &token);
            return {name, uri, token};
        }
        if (name == "ActivateAction") {
            const gchar* action = nullptr;
            g_variant_get_child(parameters, 0, "&s", &action);
            const auto platformData = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 2));
            return {name, action, tokenIn(platformData.get())};
        }
        const auto uris = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 0));
        const auto second = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 1));
        const std::string token = name == "Open" ? tokenIn(second.get()) : g_variant_get_string(second.get(), nullptr);
        return {name, firstUri(uris.get()), token};
    }

    void answer(GDBusMethodInvocation* invocation, Reply reply) {
        const std::string method = g_dbus_method_invocation_get_method_name(invocation);
        switch (reply) {
            case Reply::takes:
                return g_dbus_method_invocation_return_value(
                    invocation, method == "PresentFolder" ? g_variant_new("(b)", options.presents) : nullptr);
            case Reply::refuses:
                return g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported",
                                                                  "Not this one");
            case Reply::lacks:
                return g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
            case Reply::holds:
                held.push_back(GlibRef<GDBusMethodInvocation>::share(invocation));
                return;
        }
    }

    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) noexcept {
        auto* peer = static_cast<FileManagerPeer*>(self);
        peer->calls.push_back(describe(method, parameters));
        const auto rule = peer->replies.find(method);
        peer->answer(invocation, rule != peer->replies.end() ? rule->second : Reply::takes);
    }

    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                                   gpointer self) noexcept {
        auto* peer = static_cast<FileManagerPeer*>(self);
        peer->calls.push_back({"Get", "", ""});
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sas}"));
        for (const auto& [window, locations] : peer->windows) {
            GVariantBuilder uris;
            g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
            for (const auto& uri : locations) g_variant_builder_add(&uris, "s", uri.c_str());
            g_variant_builder_add(&builder, "{sas}", window.c_str(), &uris);
        }
        return g_variant_builder_end(&builder);
    }

    Options options;
    const std::string applicationName;
    GlibRef<GDBusConnection> connection;
    GlibRef<GDBusNodeInfo> node;
    std::vector<guint> registrations;
    std::vector<GlibRef<GDBusMethodInvocation>> held;
};

}  // namespace tvl::test
