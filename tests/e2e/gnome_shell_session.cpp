#include "e2e/gnome_shell_session.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "e2e/process_sweep.hpp"
#include "e2e/wait.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl::e2e {

namespace {

constexpr const char* kDisplayName = "wayland-tovelin-test";
constexpr const char* kExtensionUuid = "eval@tests.tovelin.github.io";

// GNOME 43 has no --unsafe-mode: an extension turns it on. It also keeps each
// banner, since one for a window that asks for attention goes as soon as that
// window gets focus.
constexpr const char* kExtensionScript = R"js(const Main = imports.ui.main;

class Extension {
    enable() {
        global.context.unsafe_mode = true;
        globalThis.tovelinTestBanners = [];
        this._sourceAdded = Main.messageTray.connect('source-added', (tray, source) => {
            source.connect('notification-added', (s, notification) => {
                globalThis.tovelinTestBanners.push(`${notification.title}: ${notification.bannerBodyText}`);
            });
        });
    }

    disable() {
        Main.messageTray.disconnect(this._sourceAdded);
    }
}

function init() {
    return new Extension();
}
)js";

// GLib's keyfile settings backend, so the session needs no dconf service.
// The welcome tour would otherwise open over everything at the first start.
std::string settingsKeyfile() {
    return std::string{
               "[org/gnome/shell]\n"
               "enabled-extensions=['"} +
           kExtensionUuid +
           "']\n"
           "disable-extension-version-validation=true\n"
           "welcome-dialog-last-shown-version='999'\n";
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream{path} << text;
}

// A text as a JavaScript expression, whatever it holds.
std::string javaScriptText(const std::string& text) {
    const GlibString escaped{g_uri_escape_string(text.c_str(), nullptr, FALSE)};
    return std::string{"decodeURIComponent('"} + escaped.get() + "')";
}

std::string unescaped(std::string_view text) {
    const GlibString plain{g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr)};
    return plain ? plain.get() : "";
}

// An event time of this moment, as a click now would carry: milliseconds of
// the monotonic clock, which the shell's input events count in (32 bits).
// Not the display's current time, which is 0 outside an event without X11,
// and loses against any real input.
constexpr const char* kNow = "(Math.floor(imports.gi.GLib.get_monotonic_time() / 1000) >>> 0)";

constexpr const char* kNormalWindows =
    "global.get_window_actors().map(a => a.meta_window)"
    ".filter(w => w.get_window_type() === Meta.WindowType.NORMAL)";

std::string windowTitled(const std::string& title) {
    return std::string{kNormalWindows} + ".find(w => w.get_title() === " + javaScriptText(title) + ")";
}

std::vector<GnomeShellSession::Window> windowsFrom(const std::vector<std::string>& fields) {
    std::vector<GnomeShellSession::Window> windows;
    for (std::size_t index = 0; index + 1 < fields.size(); index += 2) {
        windows.push_back({fields[index], fields[index + 1]});
    }
    return windows;
}

}  // namespace

GnomeShellSession::GnomeShellSession(const Environment& base, const std::string& share) {
    if (!start(base, share)) stop();
}

GnomeShellSession::~GnomeShellSession() { stop(); }

bool GnomeShellSession::start(const Environment& base, const std::string& share) {
    runtime = folder / "runtime";
    ::mkdir(runtime.c_str(), 0700);

    // Nothing answers on it, which is all the shell asks of a system bus.
    systemBus = std::make_unique<SessionBus>();
    if (systemBus->address().empty()) {
        problem = "dbus-daemon did not start";
        return false;
    }

    const std::filesystem::path dataHome = base.value("XDG_DATA_HOME");
    const auto extension = dataHome / "gnome-shell/extensions" / kExtensionUuid;
    writeFile(extension / "metadata.json", std::string{"{\"uuid\": \""} + kExtensionUuid +
                                               "\", \"name\": \"Eval for tests\", \"description\": \"Unsafe mode\", "
                                               "\"shell-version\": [\"43\"]}\n");
    writeFile(extension / "extension.js", kExtensionScript);
    writeFile(std::filesystem::path{base.value("XDG_CONFIG_HOME")} / "glib-2.0/settings/keyfile", settingsKeyfile());

    session = base;
    session.set("XDG_RUNTIME_DIR", runtime)
        .set("WAYLAND_DISPLAY", kDisplayName)
        .set("XDG_SESSION_TYPE", "wayland")
        .set("XDG_CURRENT_DESKTOP", "GNOME")
        .set("XDG_DATA_DIRS", share + ":/usr/local/share:/usr/share")
        .set("DBUS_SYSTEM_BUS_ADDRESS", systemBus->address())
        .set("GSETTINGS_BACKEND", "keyfile")
        // GTK's clients draw in software: the session has no GPU.
        .set("GSK_RENDERER", "cairo")
        .set("GTK_A11Y", "none")
        .unset("DISPLAY");
    sessionBus = std::make_unique<SessionBus>(share + "/dbus-1/services");
    if (sessionBus->address().empty()) {
        problem = "dbus-daemon did not start";
        return false;
    }
    session.set("DBUS_SESSION_BUS_ADDRESS", sessionBus->address());
    client = std::make_unique<BusClient>(sessionBus->address());
    // The bus starts programs in the session's environment, as a desktop session's does.
    if (!client->connected() || !client->setActivationEnvironment(session)) {
        problem = "cannot connect to the session bus";
        return false;
    }

    shell = std::make_unique<ChildProcess>(ChildProcess::Options{
        .arguments = {"gnome-shell", "--headless", "--wayland", "--no-x11",
                      std::string{"--wayland-display="} + kDisplayName, "--virtual-monitor", "1280x800"},
        .environment = session,
        .passAsFd3 = -1});
    // Up once the start-up animation has ended; then the overview it opens is closed.
    const bool ready = waitFor(
        [&] {
            if (!shell->running()) return true;
            return evaluate(
                       "Main.layoutManager._startingUp ? 'starting'"
                       " : (Main.overview.hide(), Main.overview.visible ? 'overview' : 'ready')") == "ready";
        },
        // Seconds alone, far longer on a machine busy with other work.
        120s);
    if (!ready || !shell->running()) {
        problem = "GNOME Shell did not come up: " + shell->standardError();
        return false;
    }
    return true;
}

void GnomeShellSession::stop() {
    if (shell) shell->terminate(5s);
    // What the buses and the shell started runs with the session's runtime folder.
    if (!runtime.empty()) stopProcessesWithEnvironmentEntry("XDG_RUNTIME_DIR=" + runtime, 5s);
    client.reset();
    sessionBus.reset();
    systemBus.reset();
}

std::optional<std::string> GnomeShellSession::evaluate(const std::string& expression) {
    if (!client) return std::nullopt;
    // The value crosses as URI-escaped text, so that reading the JSON it comes in is trivial.
    const std::string script = "encodeURIComponent(String(" + expression + "))";
    const auto reply = client->callMethod("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                          g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(bs)"));
    if (!reply) return std::nullopt;
    gboolean succeeded = FALSE;
    const gchar* json = nullptr;
    g_variant_get(reply.get(), "(b&s)", &succeeded, &json);
    const std::string_view text{json};
    if (!succeeded || text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    return unescaped(text.substr(1, text.size() - 2));
}

std::optional<std::vector<std::string>> GnomeShellSession::evaluateList(const std::string& expression) {
    // Each item is marked, so that an empty one is still one.
    const auto joined = evaluate("(" + expression + ").map(x => '-' + encodeURIComponent(String(x))).join(' ')");
    if (!joined) return std::nullopt;
    std::vector<std::string> items;
    std::istringstream in{*joined};
    for (std::string item; std::getline(in, item, ' ');) {
        if (!item.starts_with('-')) return std::nullopt;
        items.push_back(unescaped(std::string_view{item}.substr(1)));
    }
    return items;
}

bool GnomeShellSession::evaluatesToOk(const std::string& expression) { return evaluate(expression) == "ok"; }

std::optional<GnomeShellSession::Window> GnomeShellSession::focusedWindow() {
    const auto fields =
        evaluateList("[global.display.focus_window].filter(w => w).flatMap(w => [w.get_title(), w.get_wm_class()])");
    if (!fields || fields->size() != 2) return std::nullopt;
    return Window{(*fields)[0], (*fields)[1]};
}

std::vector<GnomeShellSession::Window> GnomeShellSession::windows() {
    return windowsFrom(evaluateList(std::string{kNormalWindows} + ".flatMap(w => [w.get_title(), w.get_wm_class()])")
                           .value_or(std::vector<std::string>{}));
}

bool GnomeShellSession::focus(const std::string& title) {
    const std::string window = windowTitled(title);
    const auto focused = [&] {
        const auto now = focusedWindow();
        return now && now->title == title;
    };
    // Then a virtual pointer's click into it, as the user's: the window's user
    // time is that of the click, which is what focus stealing is judged
    // against. The click is sent once a frame has been drawn since the
    // window came up, since the shell finds what lies under the pointer in
    // the last frame drawn; should it still land elsewhere, the whole is tried again.
    const std::string click =
        "(() => {"
        "  const w = " +
        window +
        ";"
        "  const { Clutter, GLib } = imports.gi;"
        "  globalThis.tovelinTestPointer = globalThis.tovelinTestPointer || Clutter.get_default_backend()"
        "      .get_default_seat().create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);"
        "  globalThis.tovelinTestClickedAt = undefined;"
        "  const painted = global.stage.connect('after-paint', () => {"
        "    global.stage.disconnect(painted);"
        "    const pointer = globalThis.tovelinTestPointer;"
        "    const r = w.get_frame_rect();"
        "    const now = GLib.get_monotonic_time();"
        "    pointer.notify_absolute_motion(now, r.x + r.width / 2, r.y + r.height / 2);"
        "    pointer.notify_button(now, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);"
        "    pointer.notify_button(now, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);"
        "    globalThis.tovelinTestClickedAt = Math.floor(now / 1000) >>> 0;"
        "  });"
        "  global.stage.queue_redraw();"
        "  return 'ok';"
        "})()";
    // Milliseconds, which wrap at 32 bits.
    const std::string clickArrived =
        "(() => { const w = global.display.focus_window, at = globalThis.tovelinTestClickedAt;"
        " return w && at !== undefined && ((w.get_user_time() - at) >>> 0) < 0x80000000 ? 'ok' : 'no'; })()";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!evaluatesToOk("(() => { const w = " + window +
                           "; if (!w || w.is_hidden() || w.get_frame_rect().width === 0) return 'none';"
                           " w.activate(" +
                           kNow + "); return 'ok'; })()") ||
            !waitFor(focused, 2s) || !evaluatesToOk(click)) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        if (waitFor([&] { return evaluatesToOk(clickArrived); }, 2s) && focused()) return true;
    }
    return false;
}

bool GnomeShellSession::close(const std::string& title) {
    return evaluatesToOk("(() => { const w = " + windowTitled(title) + "; if (!w) return 'none'; w.delete(" + kNow +
                         "); return 'ok'; })()");
}

std::optional<std::string> GnomeShellSession::activationToken(const std::string& desktopId) {
    const auto token =
        evaluate(std::string{"global.create_app_launch_context("} + kNow + ", -1).get_startup_notify_id(" +
                 "imports.gi.Gio.DesktopAppInfo.new(" + javaScriptText(desktopId) + "), [])");
    if (!token || token->empty() || *token == "null") return std::nullopt;
    return token;
}

bool GnomeShellSession::launch(const std::string& desktopId) {
    return evaluatesToOk("(() => { const app = Shell.AppSystem.get_default().lookup_app(" + javaScriptText(desktopId) +
                         "); if (!app) return 'none'; app.activate_full(-1, " + kNow + "); return 'ok'; })()");
}

bool GnomeShellSession::launchAction(const std::string& desktopId, const std::string& action) {
    return evaluatesToOk("(() => { const app = Shell.AppSystem.get_default().lookup_app(" + javaScriptText(desktopId) +
                         "); if (!app) return 'none'; app.launch_action(" + javaScriptText(action) + ", " + kNow +
                         ", -1); return 'ok'; })()");
}

std::vector<std::string> GnomeShellSession::startupsInProgress() {
    // A completed one stays listed until the shell's time-out, but shows nothing.
    return evaluateList(
               "Shell.WindowTracker.get_default().get_startup_sequences().filter(s => !s.get_completed())"
               ".map(s => `${s.get_name()} (${s.get_id()})`)")
        .value_or(std::vector<std::string>{});
}

std::vector<std::string> GnomeShellSession::banners() {
    return evaluateList("globalThis.tovelinTestBanners ?? []").value_or(std::vector<std::string>{});
}

}  // namespace tvl::e2e
