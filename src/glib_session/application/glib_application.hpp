#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.hpp"
#include "platform/workspace.hpp"
#include "glib_session/tray/dbusmenu_export.hpp"
#include "glib_session/tray/dbusmenu_group_guard.hpp"
#include "glib_session/application/glib_application_hooks.hpp"
#include "glib_session/application/glib_actions.hpp"
#include "glib_session/application/glib_menu_export.hpp"
#include "glib_session/glib_ref.hpp"
#include "glib_session/application/glib_termination_signals.hpp"
#include "glib_session/tray/status_notifier_item.hpp"

namespace tvl {

inline constexpr const char* kApplicationId = "io.github.tovelin.Tovelin";
// The name the desktop shows for the program.
inline constexpr const char* kApplicationName = "Tovelin";

// The application object on GLib's default main context.
//
// The normal start is a GApplication: with a session bus it owns the
// application id, a second start hands the running one an Activate and ends
// with status 0, and Activate (org.freedesktop.Application or org.gtk.Application)
// reaches the reopen callback. Without a bus it runs all the same.
//
// The diagnostic modes never come here: even a non-unique GApplication
// connects to the session bus and exports its objects there.
//
// Each trigger brings its activation token: from the platform data of the
// call, from the tray, or, for the start itself, from the environment
// (XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID), which is taken out of it
// so that no program started later inherits it; a second start sends it on
// to the running instance. Started by D-Bus activation (the service file's
// --gapplication-service), the start itself is no trigger: the call that
// started it is.
class GlibApplication final : public Application, private ApplicationHooks {
public:
    // The command line, program path first, as the launch dispatch sees it.
    // A token that reaches no trigger is discarded through `workspace`.
    GlibApplication(std::vector<std::string> arguments, Workspace& workspace);
    GlibApplication(const GlibApplication&) = delete;
    GlibApplication& operator=(const GlibApplication&) = delete;

    void setDelegate(ApplicationDelegate& delegate) override;
    int run() override;
    void setMainMenu(const Menu& menu) override;
    void terminate() override;
    void bringForward() override;

private:
    // The primary instance's startup, inside registration, before the loop runs.
    void start();
    void scheduleLaunch();
    void finishLaunching();
    void reopen(const ActivationToken& token);
    void installMenu();
    // What the menu became: its actions, its model on the bus, the tray icon.
    void withdrawMenu();
    void deliver(MenuAction action);
    // Through the application's actions, as `gapplication action` reaches them.
    void activateAction(MenuAction action, const ActivationToken& token);
    // The token of the call being delivered, handed to one trigger only.
    ActivationToken takeToken();

    void beforeEmit(GVariant* platformData) override;
    void afterEmit() override;
    void addPlatformData(GVariantBuilder* builder) override;
    // Everything made for the running loop, withdrawn while the bus is still there.
    void withdraw();

    static void onStartup(GApplication* application, gpointer self) noexcept;
    static void onActivate(GApplication* application, gpointer self) noexcept;
    static void onOpen(GApplication* application, gpointer files, gint count, gchar* hint, gpointer self) noexcept;
    static gboolean onLaunch(gpointer self) noexcept;

    const std::vector<std::string> arguments;
    Workspace& workspace;
    const bool startedAsService;
    ActivationToken startToken;
    ActivationToken deliveredToken;
    ApplicationDelegate* delegate = nullptr;
    std::optional<Menu> mainMenu;
    GlibRef<GApplication> application;
    AttachedSource launch;
    std::unique_ptr<GlibTerminationSignals> terminationSignals;
    std::unique_ptr<GlibActions> actions;
    std::unique_ptr<GlibMenuExport> menuExport;
    std::unique_ptr<DbusmenuGroupGuard> trayMenuGuard;
    std::unique_ptr<DbusmenuExport> trayMenu;
    std::unique_ptr<StatusNotifierItem> trayItem;
    SignalConnection startupHandler;
    SignalConnection activateHandler;
    SignalConnection openHandler;
};

}  // namespace tvl
