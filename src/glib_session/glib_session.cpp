#include "linux/session/session.hpp"
#include "glib_session/startup/compositor_startup_feedback.hpp"
#include "glib_session/showing/dbus_workspace.hpp"
#include "glib_session/application/glib_application.hpp"
#include "glib_session/main_loop/glib_dispatch.hpp"
#include "glib_session/glib_silence.hpp"
#include "glib_session/main_loop/glib_main_loop_waits.hpp"
#include "glib_session/notice/notification_alerts.hpp"

namespace tvl {

namespace {

class GlibSession final : public Session {
public:
    GlibSession(const std::vector<std::string>& arguments, ShownFolders& shown)
        : workspaceService{shown, startupFeedback}, app{arguments, workspaceService}, alertService{startupFeedback} {}

    Application& application() override { return app; }
    Dispatch& dispatch() override { return queues; }
    Workspace& workspace() override { return workspaceService; }
    AlertService& alerts() override { return alertService; }
    MainLoopWaits* mainLoopWaits() override { return &waits; }

private:
    GlibDispatch queues;
    GlibMainLoopWaits waits;
    CompositorStartupFeedback startupFeedback;
    DbusWorkspace workspaceService;
    GlibApplication app;
    NotificationAlerts alertService;
};

}  // namespace

}  // namespace tvl

extern "C" [[gnu::visibility("default")]] tvl::Session* tovelinMakeGlibSession(
    const std::vector<std::string>& arguments, tvl::ShownFolders& shown) {
    // First of all: no GLib text may reach standard output or standard error.
    tvl::silenceGlib();
    return new tvl::GlibSession{arguments, shown};
}
