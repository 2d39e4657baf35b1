#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/environment.hpp"
#include "linux/file_manager/extension_windows_interface.hpp"
#include "linux/file_manager/front_location_tracker.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl::e2e {

// The program's name on the bus and its application object, as the tests call them.
inline constexpr const char* kProgramName = "io.github.tovelin.Tovelin";
inline constexpr const char* kProgramPath = "/io/github/tovelin/Tovelin";

// The test's own connection to a private bus: private, not the process-wide
// session connection, and closed when the object goes, so nothing in the
// test process still holds the bus when it is stopped.
class BusClient {
public:
    explicit BusClient(const std::string& address);
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    bool connected() const { return static_cast<bool>(connection); }
    bool hasOwner(const std::string& name);
    // org.freedesktop.DBus.StartServiceByName: whether the bus started `name`
    // from its service file, or found it running, within the call's time-out.
    bool startService(const std::string& name);
    // The unique name that owns `name`; empty when none does.
    std::string nameOwner(const std::string& name);

    // org.freedesktop.Application.Activate on the program, sent without
    // waiting for a reply, so that a burst leaves within moments.
    void activate();
    // org.freedesktop.Application.ActivateAction on the program; answers
    // whether it replied without an error.
    bool activateAction(const std::string& name);
    // The same `times` times over, without waiting for replies: a burst.
    void activateActionWithoutReply(const std::string& name, int times);
    // The actions org.gtk.Actions.DescribeAll lists, sorted; nothing on any error.
    std::optional<std::vector<std::string>> actionNames();
    // The program's menu model at `path` over org.gtk.Menus, one line per
    // item ("item label=… action=… accel=…"), each section and submenu
    // ("section", "submenu") followed by its items indented by two spaces;
    // nothing on any error or before anything is exported there.
    std::optional<std::vector<std::string>> exportedMenu(const std::string& path);

    // Asks the file manager; answers whether it replied without an error.
    bool showFolder(const std::string& uri);
    // Its OpenWindowsWithLocations, as it gives it; nothing on any error.
    std::optional<std::vector<FileManagerWindow>> openWindows();

    // Our extension's OpenWindowsWithLocations, from the file manager's name; nothing on any error.
    std::optional<std::vector<FileManagerWindow>> extensionWindows();
    // A uint32 property of any peer; nothing on any error.
    std::optional<guint32> uint32Property(const std::string& name, const std::string& path,
                                          const std::string& interface, const std::string& property);
    // A string property of any peer; nothing on any error.
    std::optional<std::string> stringProperty(const std::string& name, const std::string& path,
                                              const std::string& interface, const std::string& property);
    // What the bus hands the programs it starts from now on, through
    // org.freedesktop.DBus.UpdateActivationEnvironment; answers whether it took it.
    bool setActivationEnvironment(const Environment& environment);

    // Any method call; the reply, or nothing on any error (a reply of another
    // type than `replyType`, where one is given, is an error).
    GlibRef<GVariant> callMethod(const std::string& name, const std::string& path, const std::string& interface,
                                 const std::string& method, GVariant* parameters,
                                 const GVariantType* replyType = nullptr);
    // A method without arguments; answers whether it replied without an error.
    bool callWithoutArguments(const std::string& name, const std::string& path, const std::string& interface,
                              const std::string& method);

private:
    GlibRef<GDBusConnection> connection;
};

// GLib's escaping of a local path: "file://" and the escaped path.
std::string fileUri(const std::string& path);
// The local path a file URI names, without a trailing "/"; empty for any other URI.
std::string pathFromUri(const std::string& uri);

}  // namespace tvl::e2e
