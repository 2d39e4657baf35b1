#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/session_bus.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A real GNOME Shell for one test, headless on Wayland with one virtual
// monitor: a runtime folder and display of its own, a private session bus
// that starts the D-Bus services of `share` (an installed prefix's share/
// folder, whose desktop files the shell lists too), an empty system bus
// (the shell aborts without one), its settings in the test's own home, and an
// extension of the test's own that lets org.gnome.Shell.Eval answer and keeps
// every banner shown. Whatever the shell, its buses or the programs they
// started still run when the object goes is stopped.
class GnomeShellSession {
public:
    struct Window {
        std::string title;
        std::string wmClass;
        friend bool operator==(const Window&, const Window&) = default;
    };

    // `base` is the test's environment: its HOME and XDG folders are the session's.
    GnomeShellSession(const Environment& base, const std::string& share);
    ~GnomeShellSession();
    GnomeShellSession(const GnomeShellSession&) = delete;
    GnomeShellSession& operator=(const GnomeShellSession&) = delete;

    // Empty once the shell is up, its overview closed; else what went wrong.
    const std::string& failure() const { return problem; }
    // For a program in the session: the base with the display and both buses.
    const Environment& environment() const { return session; }
    BusClient& bus() { return *client; }

    // The value of a JavaScript expression run in the shell, as text; nothing
    // when it threw or the shell did not answer.
    std::optional<std::string> evaluate(const std::string& expression);

    std::optional<Window> focusedWindow();
    // Every normal window, bottom to top.
    std::vector<Window> windows();
    // Brings the window titled `title` to the front and clicks into it, so
    // that it holds focus and the user's last input.
    bool focus(const std::string& title);
    // Asks the window titled `title` to close, as its close button does.
    bool close(const std::string& title);

    // An activation token as the shell makes one for a launch of `desktopId` now.
    std::optional<std::string> activationToken(const std::string& desktopId);
    // As a click on the application's icon in the dash.
    bool launch(const std::string& desktopId);
    // As a click on one of the actions in the icon's menu.
    bool launchAction(const std::string& desktopId, const std::string& action);

    // The startup notifications still shown (a busy pointer or spinner), as
    // "name of the application launched (startup id)".
    std::vector<std::string> startupsInProgress();

    // Every banner shown since the shell started, as "title: body".
    std::vector<std::string> banners();

private:
    bool start(const Environment& base, const std::string& share);
    std::optional<std::vector<std::string>> evaluateList(const std::string& expression);
    bool evaluatesToOk(const std::string& expression);
    void stop();

    test::TemporaryDirectory folder;
    std::string runtime;
    std::unique_ptr<SessionBus> systemBus;
    std::unique_ptr<SessionBus> sessionBus;
    Environment session;
    std::unique_ptr<BusClient> client;
    std::unique_ptr<ChildProcess> shell;
    std::string problem;
};

}  // namespace tvl::e2e
