#include "e2e/desktop_programs.hpp"

#include <fstream>

#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";

constexpr const char* kOtherProgramScript = R"js(imports.gi.versions.Gtk = '3.0';
const { Gtk } = imports.gi;
Gtk.init(null);
const window = new Gtk.Window({ title: ARGV[0], default_width: 800, default_height: 600 });
window.add(new Gtk.Entry());
window.connect('destroy', () => Gtk.main_quit());
window.maximize();
window.show_all();
Gtk.main();
)js";

}  // namespace

bool startNautilus(const Environment& environment, BusClient& client, std::unique_ptr<ChildProcess>& nautilus) {
    nautilus = std::make_unique<ChildProcess>(ChildProcess::Options{
        .arguments = {"nautilus", "--gapplication-service"}, .environment = environment, .passAsFd3 = -1});
    return waitFor([&] { return client.hasOwner(kFileManagerName); }, 30s);
}

std::unique_ptr<ChildProcess> startOtherProgram(const std::string& folder, const std::string& title,
                                                const Environment& environment) {
    const std::string script = folder + "/other-program.js";
    std::ofstream{script} << kOtherProgramScript;
    return std::make_unique<ChildProcess>(
        ChildProcess::Options{.arguments = {"gjs", script, title}, .environment = environment, .passAsFd3 = -1});
}

}  // namespace tvl::e2e
