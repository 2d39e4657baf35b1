#include "e2e/xvfb_display.hpp"

#include <chrono>
#include <utility>
#include <vector>

#include "e2e/line_pipe.hpp"

namespace tvl::e2e {

XvfbDisplay::XvfbDisplay(std::optional<int> wanted) {
    LinePipe number;
    // -noreset: else the server resets whenever its last client leaves (as
    // each of a test's xdotool runs does), dropping a client that connected
    // meanwhile, such as a file manager starting, which cannot open the display.
    // -r: no auto-repeat, so a key that a loaded machine holds down past the
    // repeat delay is still one key stroke (one ctrl+n, one window).
    std::vector<std::string> arguments{"Xvfb",         "-displayfd", "3",   "-screen",  "0",
                                       "1280x1024x24", "-nolisten",  "tcp", "-noreset", "-r"};
    if (wanted) arguments.insert(arguments.begin() + 1, ":" + std::to_string(*wanted));
    server = std::make_unique<ChildProcess>(ChildProcess::Options{
        .arguments = std::move(arguments),
        .environment = Environment::isolated(folder.path()),
        .passAsFd3 = number.writeEnd(),
    });
    number.closeWriteEnd();
    // Written once the server accepts clients.
    if (server->started()) {
        const auto line = number.readLine(std::chrono::seconds{20});
        if (!line.empty()) display = ":" + line;
    }
}

XvfbDisplay::~XvfbDisplay() {
    if (server) server->terminate(std::chrono::seconds{5});
}

}  // namespace tvl::e2e
