// A stand-in for the file manager on a private session bus: owns
// org.freedesktop.FileManager1 and, on the same connection, its own
// application name io.github.tovelin.FakeFiles (org.freedesktop.Application
// at /io/github/tovelin/FakeFiles), records every folder it is asked to show
// and answers OpenWindowsWithLocations from a control file that tests rewrite.
//
//   tovelin_fake_file_manager CONTROL_FILE SHOWN_LOG
//
// The control file is read again on every call, one setting per line:
//   answer windows | deny | wrong-type | no-property | hang |
//          extension | extension-elsewhere | activity         (default windows)
//   show-folders opens | records | hang | quits | answers-and-quits
//                                                            (default opens)
//   application offers | absent | released                   (default offers)
//   present-folder presents | declines | absent              (default absent)
//   window OBJECT_PATH [URI ...]                             (newest first)
//   window-after-show N OBJECT_PATH [URI ...]
//   front-window KEY                                         (default none)
//   focused URI                                              (default none)
//   emits none | changes | other-path | elsewhere            (default none)
// "deny" replies org.freedesktop.DBus.Error.AccessDenied, "wrong-type" a
// string instead of a{sas}, "no-property" InvalidArgs, "hang" never replies.
// The last three stand for file managers without the property, which answer
// InvalidArgs for it: "extension" publishes the windows, and FRONT-WINDOW as
// the window in front, on the extension module's object
// (/io/github/tovelin/Tovelin/FileManagerWindows) on the same connection;
// "extension-elsewhere" publishes that object on another connection of its
// own only; "activity" has no such object, and the fake activity manager
// (org.kde.ActivityManager, /SLC), owned on another connection from the
// start, answers focussedResourceURI with the "focused" URI ("" without one)
// while it is set, and UnknownMethod otherwise.
//
// With "emits", a change to the control's windows, front window or focused
// URI is announced as its source does: PropertiesChanged with the new values
// on the file manager's object (answer windows) or the extension's (answer
// extension), focusChanged from the activity manager (answer activity). With
// "other-path" it is sent for another object instead, and with "elsewhere"
// from the other connection, to everyone and straight to the last caller;
// each is said as "emitted". The control file is looked at every 20 ms.
// With "opens", ShowFolders behaves like a real file manager: a folder already
// shown only raises its window (nothing changes), any other gets a new newest
// window, written back to the control file. Each shown URI is appended to
// SHOWN_LOG as one line, after the control file. "show-folders" rules Open
// and the new-window action as well; "hang" never answers any of them;
// "quits" leaves the bus at once without an answer, giving up its names, as
// a file manager that dies on being started; "answers-and-quits" records
// and answers, then leaves at once, as caja started by the bus may do.
// "present-folder" is our extension's PresentFolder: "presents" answers true
// when a window shows the folder (false otherwise), "declines" always false,
// "absent" has no such object.
// Application.Open shows its URIs as ShowFolders does; the "new-window" action
// always opens a new window on the home folder; with "absent" both answer
// UnknownMethod, as from a file manager without that interface; with
// "released" it gives up its application name at the next call it reads the
// control for (a squatter may take it) and goes on serving the object. A
// "window-after-show" is a window the user opens once N property queries have
// been answered since the last show: listed first from then on, so that a test
// can place the user's action between two queries of the program whatever
// their timing.
//
// Standard output says "ready" once the name is owned, "get" for each
// property query received and "ping" for each call of Ping on
// org.freedesktop.FileManager1 (the fake's own: everything it said before is
// then in order before it), so tests wait on events instead of time; and one
// line for each request to show, naming the call and its token as received:
//   ShowFolders startup=ID | Open startup=ID token=TOKEN |
//   ActivateAction new-window startup=ID token=TOKEN | PresentFolder token=TOKEN
// ("startup" the startup id, or the platform data's desktop-startup-id;
// "token" its activation-token).

#include <gio/gio.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "glib_session/glib_ref.hpp"
#include "fakes/fake_peer.hpp"

namespace {

using tvl::GlibRef;
using tvl::GlibString;
using tvl::test::appendLine;
using tvl::test::say;

constexpr const char* kName = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";
constexpr const char* kInterface = "org.freedesktop.FileManager1";
constexpr const char* kWindowsProperty = "OpenWindowsWithLocations";
constexpr const char* kApplicationName = "io.github.tovelin.FakeFiles";
constexpr const char* kApplicationPath = "/io/github/tovelin/FakeFiles";
constexpr const char* kExtensionPath = "/io/github/tovelin/Tovelin/FileManagerWindows";
constexpr const char* kExtensionInterface = "io.github.tovelin.Tovelin.FileManagerWindows1";
constexpr const char* kActivityManagerName = "org.kde.ActivityManager";
constexpr const char* kActivityManagerPath = "/SLC";

constexpr const char* kExtensionIntrospection = R"(<node>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" name="interface_name" direction="in"/><arg type="s" name="property_name" direction="in"/><arg type="v" name="value" direction="out"/></method>
    <method name="GetAll"><arg type="s" name="interface_name" direction="in"/><arg type="a{sv}" name="properties" direction="out"/></method>
  </interface>
</node>)";

// Our extension's method, on the same object as its properties.
constexpr const char* kPresentFolderIntrospection = R"(<node>
  <interface name="io.github.tovelin.Tovelin.FileManagerWindows1">
    <method name="PresentFolder"><arg type="s" name="uri" direction="in"/><arg type="s" name="activation_token" direction="in"/><arg type="b" name="presented" direction="out"/></method>
  </interface>
</node>)";

constexpr const char* kActivityManagerIntrospection = R"(<node>
  <interface name="org.kde.ActivityManager.SLC">
    <method name="focussedResourceURI"><arg type="s" direction="out"/></method>
    <signal name="focusChanged"><arg name="uri" type="s"/><arg name="mimetype" type="s"/><arg name="title" type="s"/></signal>
  </interface>
</node>)";

constexpr const char* kApplicationIntrospection = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
    <method name="Open"><arg type="as" name="uris" direction="in"/><arg type="a{sv}" name="platform_data" direction="in"/></method>
    <method name="ActivateAction"><arg type="s" name="action_name" direction="in"/><arg type="av" name="parameter" direction="in"/><arg type="a{sv}" name="platform_data" direction="in"/></method>
  </interface>
</node>)";

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/></method>
    <method name="ShowItems"><arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/></method>
    <method name="Ping"/>
    <method name="ShowItemProperties"><arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/></method>
    <property name="OpenWindowsWithLocations" type="a{sas}" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" name="interface_name" direction="in"/><arg type="s" name="property_name" direction="in"/><arg type="v" name="value" direction="out"/></method>
    <method name="GetAll"><arg type="s" name="interface_name" direction="in"/><arg type="a{sv}" name="properties" direction="out"/></method>
    <method name="Set"><arg type="s" name="interface_name" direction="in"/><arg type="s" name="property_name" direction="in"/><arg type="v" name="value" direction="in"/></method>
  </interface>
</node>)";

struct Window {
    std::string id;
    std::vector<std::string> uris;
};

struct Control {
    std::string answer = "windows";
    std::string showFolders = "opens";
    std::string application = "offers";
    std::string presentFolder = "absent";
    std::vector<Window> windows;
    std::vector<std::pair<unsigned, Window>> windowsAfterShow;
    std::string frontWindow;
    std::string focused;
    std::string emits = "none";
};

struct FakeFileManager {
    std::string controlPath;
    std::string shownLogPath;
    GlibRef<GDBusNodeInfo> introspection;
    GlibRef<GDBusNodeInfo> applicationIntrospection;
    GlibRef<GDBusNodeInfo> extensionIntrospection;
    GlibRef<GDBusNodeInfo> presentFolderIntrospection;
    GlibRef<GDBusNodeInfo> activityManagerIntrospection;
    // Another connection of the same process, as another program's would be.
    GlibRef<GDBusConnection> elsewhere;
    // The file manager's own connection, and the last peer that asked it.
    GDBusConnection* own = nullptr;
    std::string lastCaller;
    // What was last announced: the windows' value, the front window, the focused URI.
    std::string announced;
    // Never answered while "hang" is set.
    std::vector<GlibRef<GDBusMethodInvocation>> hanging;
    guint applicationNameOwner = 0;
    unsigned nextWindow = 1;
    unsigned queriesSinceShow = 0;
};

Control readControl(const std::string& path) {
    Control control;
    std::ifstream in{path};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words{line};
        std::string keyword;
        if (!(words >> keyword) || keyword.front() == '#') continue;
        if (keyword == "answer") {
            words >> control.answer;
        } else if (keyword == "show-folders") {
            words >> control.showFolders;
        } else if (keyword == "application") {
            words >> control.application;
        } else if (keyword == "present-folder") {
            words >> control.presentFolder;
        } else if (keyword == "front-window") {
            words >> control.frontWindow;
        } else if (keyword == "focused") {
            words >> control.focused;
        } else if (keyword == "emits") {
            words >> control.emits;
        } else if (keyword == "window" || keyword == "window-after-show") {
            unsigned queries = 0;
            if (keyword != "window") words >> queries;
            Window window;
            words >> window.id;
            for (std::string uri; words >> uri;) window.uris.push_back(uri);
            if (keyword == "window") {
                control.windows.push_back(std::move(window));
            } else {
                control.windowsAfterShow.emplace_back(queries, std::move(window));
            }
        }
    }
    return control;
}

// Gives up the application name once the control says so; the objects stay.
Control readControlOf(FakeFileManager& fake) {
    auto control = readControl(fake.controlPath);
    if (control.application == "released" && fake.applicationNameOwner != 0) {
        g_bus_unown_name(fake.applicationNameOwner);
        fake.applicationNameOwner = 0;
    }
    return control;
}

void writeControl(const std::string& path, const Control& control) {
    const std::string temporary = path + ".fake-tmp";
    {
        std::ofstream out{temporary, std::ios::trunc};
        out << "answer " << control.answer << "\n"
            << "show-folders " << control.showFolders << "\n"
            << "application " << control.application << "\n"
            << "present-folder " << control.presentFolder << "\n";
        if (!control.frontWindow.empty()) out << "front-window " << control.frontWindow << "\n";
        if (!control.focused.empty()) out << "focused " << control.focused << "\n";
        out << "emits " << control.emits << "\n";
        const auto writeWindow = [&out](const Window& window) {
            out << window.id;
            for (const auto& uri : window.uris) out << " " << uri;
            out << "\n";
        };
        for (const auto& [queries, window] : control.windowsAfterShow) {
            out << "window-after-show " << queries << " ";
            writeWindow(window);
        }
        for (const auto& window : control.windows) {
            out << "window ";
            writeWindow(window);
        }
    }
    std::rename(temporary.c_str(), path.c_str());
}

// Compared by their paths, as GLib decodes them; without GFile, whose VFS
// modules would look for their daemons on the private bus.
std::string comparable(const std::string& uri) {
    const GlibString path{g_filename_from_uri(uri.c_str(), nullptr, nullptr)};
    if (!path) return uri;
    const GlibString canonical{g_canonicalize_filename(path.get(), "/")};
    return std::string{"file:"} + canonical.get();
}

bool sameLocation(const std::string& first, const std::string& second) {
    return comparable(first) == comparable(second);
}

bool isShown(const Control& control, const std::string& uri) {
    for (const auto& window : control.windows) {
        for (const auto& location : window.uris) {
            if (sameLocation(location, uri)) return true;
        }
    }
    return false;
}

GVariant* windowsValue(const Control& control, unsigned queriesSinceShow) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sas}"));
    const auto add = [&builder](const Window& window) {
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        for (const auto& uri : window.uris) g_variant_builder_add(&uris, "s", uri.c_str());
        g_variant_builder_add(&builder, "{sas}", window.id.c_str(), &uris);
    };
    for (const auto& [queries, window] : control.windowsAfterShow) {
        if (queriesSinceShow >= queries) add(window);
    }
    for (const auto& window : control.windows) add(window);
    return g_variant_builder_end(&builder);
}

std::string platformString(GVariant* platformData, const char* key) {
    const gchar* value = nullptr;
    if (platformData == nullptr || !g_variant_lookup(platformData, key, "&s", &value)) return "";
    return value;
}

std::string tokensIn(GVariant* platformData) {
    return "startup=" + platformString(platformData, "desktop-startup-id") +
           " token=" + platformString(platformData, "activation-token");
}

// What becomes of a call to show folders, as the control says.
enum class ShowAnswer { answered, hangs, answeredThenLeaves };

ShowAnswer show(FakeFileManager& fake, const std::vector<std::string>& shown, bool alwaysNewWindow) {
    auto control = readControl(fake.controlPath);
    if (control.showFolders == "quits") std::exit(0);
    if (control.showFolders == "hang") return ShowAnswer::hangs;
    if (control.showFolders == "opens") {
        bool changed = false;
        for (const auto& uri : shown) {
            if (!alwaysNewWindow && isShown(control, uri)) continue;
            const std::string id = "/org/freedesktop/FileManager1/fake_window/" + std::to_string(fake.nextWindow++);
            control.windows.insert(control.windows.begin(), Window{id, {uri}});
            changed = true;
        }
        if (changed) writeControl(fake.controlPath, control);
    }
    for (const auto& uri : shown) appendLine(fake.shownLogPath, uri);
    fake.queriesSinceShow = 0;
    return control.showFolders == "answers-and-quits" ? ShowAnswer::answeredThenLeaves : ShowAnswer::answered;
}

void answerShow(FakeFileManager& fake, const std::vector<std::string>& shown, bool alwaysNewWindow,
                GDBusMethodInvocation* invocation) {
    const auto answer = show(fake, shown, alwaysNewWindow);
    if (answer == ShowAnswer::hangs) {
        fake.hanging.push_back(GlibRef<GDBusMethodInvocation>::share(invocation));
        return;
    }
    GDBusConnection* connection = g_dbus_method_invocation_get_connection(invocation);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (answer == ShowAnswer::answeredThenLeaves) {
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        std::exit(0);
    }
}

std::vector<std::string> urisIn(GVariant* parameters) {
    const auto uris = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 0));
    std::vector<std::string> shown;
    for (gsize index = 0; index < g_variant_n_children(uris.get()); ++index) {
        const auto uri = GlibRef<GVariant>::adopt(g_variant_get_child_value(uris.get(), index));
        shown.emplace_back(g_variant_get_string(uri.get(), nullptr));
    }
    return shown;
}

void showFolders(FakeFileManager& fake, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const gchar* startupId = nullptr;
    g_variant_get_child(parameters, 1, "&s", &startupId);
    say(("ShowFolders startup=" + std::string{startupId}).c_str());
    answerShow(fake, urisIn(parameters), false, invocation);
}

std::string homeUri() {
    const GlibString uri{g_filename_to_uri(g_get_home_dir(), nullptr, nullptr)};
    return uri ? uri.get() : "file:///";
}

void applicationCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    if (readControlOf(fake).application == "absent") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such interface");
        return;
    }
    if (g_strcmp0(method, "Open") == 0) {
        const auto platformData = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 1));
        say(("Open " + tokensIn(platformData.get())).c_str());
        answerShow(fake, urisIn(parameters), false, invocation);
    } else if (g_strcmp0(method, "ActivateAction") == 0) {
        const gchar* action = nullptr;
        g_variant_get_child(parameters, 0, "&s", &action);
        const auto platformData = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 2));
        say(("ActivateAction " + std::string{action} + " " + tokensIn(platformData.get())).c_str());
        if (g_strcmp0(action, "new-window") != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                       "No such action");
            return;
        }
        answerShow(fake, {homeUri()}, true, invocation);
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void getProperty(FakeFileManager& fake, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const gchar* interface = nullptr;
    const gchar* property = nullptr;
    g_variant_get(parameters, "(&s&s)", &interface, &property);
    say("get");
    fake.lastCaller = g_dbus_method_invocation_get_sender(invocation);
    const auto control = readControlOf(fake);
    const unsigned answeredSinceShow = fake.queriesSinceShow++;
    const bool known = g_strcmp0(interface, kInterface) == 0 && g_strcmp0(property, kWindowsProperty) == 0;
    const bool lacksProperty = control.answer == "no-property" || control.answer == "extension" ||
                               control.answer == "extension-elsewhere" || control.answer == "activity";
    if (!known || lacksProperty) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                   "No such property");
    } else if (control.answer == "deny") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "Not allowed to ask for the open windows");
    } else if (control.answer == "hang") {
        fake.hanging.push_back(GlibRef<GDBusMethodInvocation>::share(invocation));
    } else if (control.answer == "wrong-type") {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(v)", g_variant_new_string("not a window list")));
    } else {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(v)", windowsValue(control, answeredSinceShow)));
    }
}

void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    if (g_strcmp0(interface, kInterface) == 0 && g_strcmp0(method, "ShowFolders") == 0) {
        showFolders(fake, parameters, invocation);
    } else if (g_strcmp0(interface, kInterface) == 0) {
        if (g_strcmp0(method, "Ping") == 0) say("ping");
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (g_strcmp0(method, "Get") == 0) {
        getProperty(fake, parameters, invocation);
    } else if (g_strcmp0(method, "GetAll") == 0) {
        const auto control = readControl(fake.controlPath);
        GVariantBuilder all;
        g_variant_builder_init(&all, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&all, "{sv}", kWindowsProperty, windowsValue(control, fake.queriesSinceShow));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &all));
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.PropertyReadOnly",
                                                   "Read-only property");
    }
}

// The extension module's object, where the control puts it: on the file
// manager's connection, or only on the other one.
void extensionCall(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    const auto control = readControl(fake.controlPath);
    const bool onThisConnection =
        connection == fake.elsewhere.get() ? control.answer == "extension-elsewhere" : control.answer == "extension";
    const gchar* interface = nullptr;
    g_variant_get_child(parameters, 0, "&s", &interface);
    if (!onThisConnection) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such object");
        return;
    }
    say("get");
    fake.lastCaller = g_dbus_method_invocation_get_sender(invocation);
    if (g_strcmp0(method, "GetAll") != 0 || g_strcmp0(interface, kExtensionInterface) != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                   "No such interface");
        return;
    }
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&all, "{sv}", kWindowsProperty, windowsValue(control, fake.queriesSinceShow++));
    g_variant_builder_add(&all, "{sv}", "FrontWindow", g_variant_new_string(control.frontWindow.c_str()));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &all));
}

void presentFolderCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    const auto control = readControl(fake.controlPath);
    if (control.presentFolder == "absent" || g_strcmp0(method, "PresentFolder") != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                   "No such object");
        return;
    }
    const gchar* uri = nullptr;
    const gchar* token = nullptr;
    g_variant_get(parameters, "(&s&s)", &uri, &token);
    say(("PresentFolder token=" + std::string{token}).c_str());
    bool presented = false;
    if (control.presentFolder == "presents") {
        for (const auto& window : control.windows) {
            if (!window.uris.empty() && window.uris.front() == uri) presented = true;
        }
    }
    if (presented) appendLine(fake.shownLogPath, uri);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", presented));
}

void activityManagerCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    const auto control = readControl(fake.controlPath);
    if (control.answer != "activity") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such method");
        return;
    }
    say("get");
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", control.focused.c_str()));
}

// What the control's state announces, and from where.
struct Announcement {
    const char* path;
    const char* interface;
    const char* member;
    GVariant* body;
};

Announcement announcementOf(const FakeFileManager& fake, const Control& control) {
    const auto changed = [&](const char* interface, bool withFront) {
        GVariantBuilder values;
        g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&values, "{sv}", kWindowsProperty, windowsValue(control, fake.queriesSinceShow));
        if (withFront)
            g_variant_builder_add(&values, "{sv}", "FrontWindow", g_variant_new_string(control.frontWindow.c_str()));
        return g_variant_new("(sa{sv}as)", interface, &values, nullptr);
    };
    if (control.answer == "activity") {
        return {kActivityManagerPath, "org.kde.ActivityManager.SLC", "focusChanged",
                g_variant_new("(sss)", control.focused.c_str(), "inode/directory", "")};
    }
    if (control.answer == "extension") {
        return {kExtensionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                changed(kExtensionInterface, true)};
    }
    return {kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged", changed(kInterface, false)};
}

gboolean announceChanges(gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    const auto control = readControl(fake.controlPath);
    std::string state = control.answer + "\n" + control.frontWindow + "\n" + control.focused;
    for (const auto& window : control.windows) {
        state += "\n" + window.id;
        for (const auto& uri : window.uris) state += " " + uri;
    }
    if (state == fake.announced) return G_SOURCE_CONTINUE;
    fake.announced = state;
    if (control.emits == "none" || fake.own == nullptr) return G_SOURCE_CONTINUE;
    auto announcement = announcementOf(fake, control);
    const auto body = GlibRef<GVariant>::adopt(g_variant_ref_sink(announcement.body));
    GDBusConnection* from = control.answer == "activity" ? fake.elsewhere.get() : fake.own;
    const char* path = announcement.path;
    if (control.emits == "other-path") path = "/io/github/tovelin/FakeFiles/other";
    if (control.emits == "elsewhere") {
        from = fake.elsewhere.get();
        if (!fake.lastCaller.empty()) {
            g_dbus_connection_emit_signal(from, fake.lastCaller.c_str(), path, announcement.interface,
                                          announcement.member, body.get(), nullptr);
        }
    }
    if (from == nullptr) return G_SOURCE_CONTINUE;
    g_dbus_connection_emit_signal(from, nullptr, path, announcement.interface, announcement.member, body.get(),
                                  nullptr);
    g_dbus_connection_flush_sync(from, nullptr, nullptr);
    say("emitted");
    return G_SOURCE_CONTINUE;
}

const GDBusInterfaceVTable kVTable = {onMethodCall, nullptr, nullptr, {}};
const GDBusInterfaceVTable kExtensionVTable = {extensionCall, nullptr, nullptr, {}};
const GDBusInterfaceVTable kActivityManagerVTable = {activityManagerCall, nullptr, nullptr, {}};
const GDBusInterfaceVTable kApplicationVTable = {applicationCall, nullptr, nullptr, {}};
const GDBusInterfaceVTable kPresentFolderVTable = {presentFolderCall, nullptr, nullptr, {}};

// The other connection, with the activity manager's name owned before the
// file manager's is asked for, so both are there by the time "ready" is said.
void connectElsewhere(FakeFileManager& fake) {
    const GlibString address{g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (!address) return;
    fake.elsewhere = GlibRef<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!fake.elsewhere) return;
    g_dbus_connection_register_object(fake.elsewhere.get(), kExtensionPath,
                                      fake.extensionIntrospection.get()->interfaces[0], &kExtensionVTable, &fake,
                                      nullptr, nullptr);
    g_dbus_connection_register_object(fake.elsewhere.get(), kActivityManagerPath,
                                      fake.activityManagerIntrospection.get()->interfaces[0], &kActivityManagerVTable,
                                      &fake, nullptr, nullptr);
    const auto owned = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
        fake.elsewhere.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kActivityManagerName, 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    static_cast<void>(owned);
}

void onBusAcquired(GDBusConnection* connection, const gchar*, gpointer data) {
    auto& fake = *static_cast<FakeFileManager*>(data);
    fake.own = connection;
    connectElsewhere(fake);
    g_dbus_connection_register_object(connection, kExtensionPath, fake.extensionIntrospection.get()->interfaces[0],
                                      &kExtensionVTable, &fake, nullptr, nullptr);
    g_dbus_connection_register_object(connection, kExtensionPath, fake.presentFolderIntrospection.get()->interfaces[0],
                                      &kPresentFolderVTable, &fake, nullptr, nullptr);
    // Asked for before the file manager's name, so it is owned by the time "ready" is said.
    g_dbus_connection_register_object(connection, kApplicationPath, fake.applicationIntrospection.get()->interfaces[0],
                                      &kApplicationVTable, &fake, nullptr, nullptr);
    fake.applicationNameOwner = g_bus_own_name_on_connection(
        connection, kApplicationName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr, nullptr, nullptr);
    // Properties is ours too, so that a query can be refused, hung or answered wrongly.
    for (GDBusInterfaceInfo** info = fake.introspection.get()->interfaces; *info != nullptr; ++info) {
        g_dbus_connection_register_object(connection, kPath, *info, &kVTable, &fake, nullptr, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tovelin_fake_file_manager CONTROL_FILE SHOWN_LOG\n", stderr);
        return 2;
    }
    FakeFileManager fake;
    fake.controlPath = argv[1];
    fake.shownLogPath = argv[2];
    fake.introspection = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
    fake.applicationIntrospection =
        GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kApplicationIntrospection, nullptr));
    fake.extensionIntrospection =
        GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kExtensionIntrospection, nullptr));
    fake.presentFolderIntrospection =
        GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kPresentFolderIntrospection, nullptr));
    fake.activityManagerIntrospection =
        GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kActivityManagerIntrospection, nullptr));

    g_timeout_add(20, announceChanges, &fake);
    return tvl::test::serveName(kName, onBusAcquired, &fake);
}
