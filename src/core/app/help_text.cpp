#include "app/help_text.hpp"

#include "app/launch_mode.hpp"
#include "l10n/text_pairs.hpp"

namespace tvl {

std::vector<std::string> helpLines() {
    std::vector<std::string> lines = {
        "Usage: tovelin [--help | --version | --self-test | --probe-finder]",
        "Opens the folder you last had open in the file manager, then keeps running",
        "to remember the folder you are in. Starting it again while it runs opens",
        "that folder again.",
        "",
    };
    // Each option's name in a column of its own, its help beside it.
    constexpr std::size_t kColumn = 18;
    for (const auto& option : kLaunchOptions) {
        for (std::size_t index = 0; index < option.help.size() && !option.help[index].empty(); ++index) {
            std::string line = "  " + std::string{index == 0 ? option.name : ""};
            line.resize(kColumn, ' ');
            lines.push_back(line + std::string{option.help[index]});
        }
    }
    lines.insert(lines.end(), {
                                  "",
                                  "TVL_DATA_DIR, when set, is the folder where it keeps the last folder;",
                                  "otherwise that is " + std::string{kTexts.dataFolder} + ".",
                              });
    return lines;
}

std::string versionLine() { return std::string{"tovelin "} + TOVELIN_VERSION; }

}  // namespace tvl
