#pragma once

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "linux/scoped_variable.hpp"
#include "glib_session/glib_ref.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::test {

// The user's default handler for folders, a script that writes the location
// it was given and the activation token in its environment beside itself.
// `desktopId` names its desktop file: one of a file manager we know, or not.
// GLib reads the data directories once per process: make it before anything
// asks GLib for them, and check `inEffect()`.
class RecordingFolderHandler {
public:
    explicit RecordingFolderHandler(const TemporaryDirectory& root,
                                    const std::string& desktopId = "tvl-folder-handler.desktop")
        : script{root / "handler"}, output{root / "handler.out"}, dataHome{"XDG_DATA_HOME", root / "data"},
          dataDirs{"XDG_DATA_DIRS", root / "no-data"}, configHome{"XDG_CONFIG_HOME", root / "config"},
          configDirs{"XDG_CONFIG_DIRS", root / "no-config"}, desktop{"XDG_CURRENT_DESKTOP", nullptr},
          noModules{"GIO_MODULE_DIR", root / "no-modules"}, expectedDataHome{root / "data"} {
        std::filesystem::create_directories(root / "data/applications");
        std::filesystem::create_directories(root / "config");
        std::ofstream{script}
            << "#!/bin/sh\nprintf '%s\\ntoken=%s\\n' \"$1\" \"$XDG_ACTIVATION_TOKEN\" > \"$0.tmp\" && "
               "mv \"$0.tmp\" \"$0.out\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream{root / ("data/applications/" + desktopId)}
            << "[Desktop Entry]\nType=Application\nName=Folder handler\nExec=" << script
            << " %u\nMimeType=inode/directory;\nNoDisplay=true\n";
        std::ofstream{root / "config/mimeapps.list"} << "[Default Applications]\ninode/directory=" << desktopId << "\n";
    }

    bool inEffect() const { return std::string{g_get_user_data_dir()} == expectedDataHome; }

    // The location it was given (a URI or a path), once it has run.
    std::optional<std::string> received() const { return line(0); }
    std::optional<std::string> token() const { return line(1); }

    const std::string script;
    const std::string output;

private:
    std::optional<std::string> line(int index) const {
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(output.c_str(), &contents, &length, nullptr)) return std::nullopt;
        const GlibString owned{contents};
        std::string text{owned.get(), length};
        for (int skipped = 0; skipped < index; ++skipped) text.erase(0, text.find('\n') + 1);
        return text.substr(0, text.find('\n'));
    }

    ScopedVariable dataHome;
    ScopedVariable dataDirs;
    ScopedVariable configHome;
    ScopedVariable configDirs;
    ScopedVariable desktop;
    // No GIO modules (GVfs and its daemons): only the handler lookup is under test.
    ScopedVariable noModules;
    const std::string expectedDataHome;
};

}  // namespace tvl::test
