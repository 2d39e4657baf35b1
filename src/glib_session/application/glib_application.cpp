#include "glib_session/application/glib_application.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "glib_session/startup/activation_platform_data.hpp"
#include "glib_session/application/desktop_menu_names.hpp"
#include "glib_session/startup/start_activation_token.hpp"

namespace {

// Where the tray icon's menu lives, beside the item itself.
constexpr const char* kTrayMenuPath = "/MenuBar";
// What a D-Bus service file gives a GApplication it starts.
constexpr const char* kServiceOption = "--gapplication-service";

bool hasServiceOption(const std::vector<std::string>& arguments) {
    return std::ranges::find(arguments, kServiceOption) != arguments.end();
}

}  // namespace

namespace tvl {

// Before the loop and any thread of its: the environment is changed here.
GlibApplication::GlibApplication(std::vector<std::string> commandLine, Workspace& tokenWorkspace)
    : arguments{std::move(commandLine)}, workspace{tokenWorkspace}, startedAsService{hasServiceOption(arguments)},
      startToken{takeStartActivationToken()} {}

void GlibApplication::setDelegate(ApplicationDelegate& applicationDelegate) { delegate = &applicationDelegate; }

// Every GLib application is a regular one: it has no other policy to set.

int GlibApplication::run() {
    const auto flags = startedAsService ? G_APPLICATION_IS_SERVICE : G_APPLICATION_DEFAULT_FLAGS;
    application = GlibRef<GApplication>::adopt(newHookedApplication(kApplicationId, flags, *this));
    startupHandler = SignalConnection{application.get(), "startup", G_CALLBACK(onStartup), this};
    // GApplication would parse the other arguments as its own options or as
    // files to open and fail on them; they are the launch dispatch's to ignore.
    std::string programPath = arguments.empty() ? std::string{"tovelin"} : arguments.front();
    std::array<char*, 2> argv{programPath.data(), nullptr};
    const int status = g_application_run(application.get(), 1, argv.data());
    withdraw();
    application.reset();
    return status;
}

void GlibApplication::withdraw() {
    terminationSignals.reset();
    withdrawMenu();
    activateHandler.disconnect();
    startupHandler.disconnect();
    launch.destroy();
}

void GlibApplication::setMainMenu(const Menu& menu) {
    mainMenu = menu;
    if (application) installMenu();
}

void GlibApplication::withdrawMenu() {
    trayItem.reset();
    trayMenu.reset();
    trayMenuGuard.reset();
    menuExport.reset();
    actions.reset();
}

void GlibApplication::installMenu() {
    // The old ones go first: they are withdrawn by name and by path.
    withdrawMenu();
    actions = std::make_unique<GlibActions>(G_ACTION_MAP(application.get()), *mainMenu,
                                            [this](MenuAction action) { deliver(action); });
    GDBusConnection* connection = g_application_get_dbus_connection(application.get());
    const char* objectPath = g_application_get_dbus_object_path(application.get());
    if (connection == nullptr || objectPath == nullptr) return;
    // Beside the application's own objects, where GTK puts an application's menu bar.
    menuExport = std::make_unique<GlibMenuExport>(connection, std::string{objectPath} + "/menus/menubar", *mainMenu);
    // Ahead of the menu, so that no request reaches it unchecked; the menu
    // is on the session bus, as the application's own connection is.
    trayMenuGuard = std::make_unique<DbusmenuGroupGuard>(connection, kTrayMenuPath, *mainMenu);
    // The host hands the item a token just before it sends the menu's click;
    // the guard tells which peer sent the click, as only that host's counts.
    trayMenu = std::make_unique<DbusmenuExport>(kTrayMenuPath, *mainMenu, [this](MenuAction action, std::uint32_t tag) {
        const auto clicker = DbusmenuGroupGuard::senderOfEvent(tag);
        activateAction(action, trayItem ? trayItem->takeProvidedToken(clicker) : ActivationToken{});
    });
    // A click is a reopen, as Activate on the bus is; a middle click opens the last folder.
    trayItem = std::make_unique<StatusNotifierItem>(
        connection, kTrayMenuPath, [this](const ActivationToken& token) { reopen(token); },
        [this](const ActivationToken& token) { activateAction(MenuAction::menuOpenLast, token); },
        [this](const ActivationToken& token) { workspace.discardToken(token); });
}

void GlibApplication::activateAction(MenuAction action, const ActivationToken& token) {
    const std::string name{actionName(action)};
    if (!g_action_group_has_action(G_ACTION_GROUP(application.get()), name.c_str())) {
        return workspace.discardToken(token);
    }
    deliveredToken = token;
    g_action_group_activate_action(G_ACTION_GROUP(application.get()), name.c_str(), nullptr);
    workspace.discardToken(takeToken());
}

ActivationToken GlibApplication::takeToken() { return std::exchange(deliveredToken, {}); }

void GlibApplication::beforeEmit(GVariant* platformData) { deliveredToken = activationTokenIn(platformData); }

// A call that became no trigger (an unknown action, a quit) leaves its token here.
void GlibApplication::afterEmit() { workspace.discardToken(takeToken()); }

// In a second start, for the Activate it hands the running instance.
void GlibApplication::addPlatformData(GVariantBuilder* builder) { addToken(builder, startToken); }

void GlibApplication::deliver(MenuAction action) {
    // Quitting opens nothing: its token stays, to be discarded once the call is delivered.
    const auto token = action == MenuAction::terminate ? ActivationToken{} : takeToken();
    if (delegate != nullptr) deliverMenuAction(action, *delegate, *this, token);
}

void GlibApplication::terminate() {
    if (application) g_application_quit(application.get());
}

// The program has no window to raise.
void GlibApplication::bringForward() {}

void GlibApplication::scheduleLaunch() {
    // From inside the loop, ahead of any D-Bus call already waiting.
    GSource* idle = g_idle_source_new();
    g_source_set_priority(idle, G_PRIORITY_HIGH);
    g_source_set_callback(idle, onLaunch, this, nullptr);
    launch = AttachedSource{idle};
    g_source_attach(idle, nullptr);
}

void GlibApplication::finishLaunching() {
    launch = AttachedSource{};
    // Connected only now: the activation GApplication emits for its own start,
    // before the loop runs, is the launch itself, not a reopen.
    if (application) {
        activateHandler = SignalConnection{application.get(), "activate", G_CALLBACK(onActivate), this};
    }
    const LaunchContext launchContext{.isTrigger = !startedAsService,
                                      .token = startedAsService ? ActivationToken{} : std::exchange(startToken, {})};
    if (delegate != nullptr) delegate->applicationDidFinishLaunching(launchContext);
}

void GlibApplication::reopen(const ActivationToken& token) {
    // There are no windows, so the answer changes nothing here.
    if (delegate != nullptr) delegate->applicationShouldHandleReopen(token);
}

void GlibApplication::start() {
    // Runs until quit: there is no window to keep the application alive.
    g_application_hold(application.get());
    // Only here, in the instance that stays: one that hands its start to a
    // running instance ends within moments anyway.
    terminationSignals = std::make_unique<GlibTerminationSignals>([this] { terminate(); });
    scheduleLaunch();
}

void GlibApplication::onStartup(GApplication*, gpointer self) noexcept { static_cast<GlibApplication*>(self)->start(); }

void GlibApplication::onActivate(GApplication*, gpointer self) noexcept {
    auto* app = static_cast<GlibApplication*>(self);
    app->reopen(app->takeToken());
}

gboolean GlibApplication::onLaunch(gpointer self) noexcept {
    static_cast<GlibApplication*>(self)->finishLaunching();
    return G_SOURCE_REMOVE;
}

}  // namespace tvl
