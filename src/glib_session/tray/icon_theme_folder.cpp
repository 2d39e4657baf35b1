#include "glib_session/tray/icon_theme_folder.hpp"

#include <filesystem>
#include <system_error>

#include "linux/process/running_program.hpp"
#include "glib_session/application/glib_application.hpp"

namespace tvl {

std::string iconThemeFolder(const std::string& program, const std::string& installedRelative) {
    if (program.empty()) return {};
    const auto folder = std::filesystem::path{program}.parent_path();
    const std::string icon = std::string{"hicolor/scalable/apps/"} + kApplicationId + ".svg";
    for (const auto& candidate : {folder / "icons", folder / installedRelative}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate / icon, error)) return candidate.lexically_normal().string();
    }
    return {};
}

std::string runningProgramIconThemeFolder() {
    return iconThemeFolder(runningProgram(), TOVELIN_INSTALLED_ICON_THEME_RELATIVE_DIR);
}

}  // namespace tvl
