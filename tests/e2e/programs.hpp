#pragma once

namespace tvl::e2e {

// Set by the build, so the tests run exactly the programs it made.
inline constexpr const char* kTovelinProgram = TOVELIN_PROGRAM_PATH;
inline constexpr const char* kFakeFileManagerProgram = TOVELIN_FAKE_FILE_MANAGER_PATH;
inline constexpr const char* kFakeStatusNotifierWatcherProgram = TOVELIN_FAKE_STATUS_NOTIFIER_WATCHER_PATH;
inline constexpr const char* kFakeTrayPanelProgram = TOVELIN_FAKE_TRAY_PANEL_PATH;
inline constexpr const char* kFakeNotificationServerProgram = TOVELIN_FAKE_NOTIFICATION_SERVER_PATH;
inline constexpr const char* kFakeWaylandCompositorProgram = TOVELIN_FAKE_WAYLAND_COMPOSITOR_PATH;
inline constexpr const char* kCmakeProgram = TOVELIN_CMAKE_COMMAND;
// A GTK menu bar built from an exported menu model (tests/e2e/gtk_menu_bar.py).
inline constexpr const char* kGtkMenuBarScript = TOVELIN_GTK_MENU_BAR_SCRIPT;
// The build tree the tests belong to, and where it was configured to install the session module.
inline constexpr const char* kBuildDirectory = TOVELIN_BUILD_DIR;
inline constexpr const char* kConfiguredModulePath = TOVELIN_CONFIGURED_MODULE_PATH;

}  // namespace tvl::e2e
