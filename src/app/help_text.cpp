#include "app/help_text.hpp"

#include "l10n/text_pairs.hpp"

namespace tvl {

std::vector<std::string> helpLines() {
    return {
        "Usage: tovelin [--help | --version | --self-test | --probe-finder]",
        "Opens the folder you last had open in the file manager, then keeps running",
        "to remember the folder you are in. Starting it again while it runs opens",
        "that folder again.",
        "",
        "  --self-test     check the decision rule and the file store; exit 0 or 1",
        "                  (with TVL_DATA_DIR set, the check leaves /missing-path-tvl",
        "                  as the last folder kept there)",
        "  --probe-finder  print the file manager's front folder (FINDER_PATH=...);",
        "                  a folder whose path holds a control character, such as",
        "                  a line break, prints as no folder (FINDER_PATH= alone)",
        "  --help          print this text",
        "  --version       print the version",
        "",
        "TVL_DATA_DIR, when set, is the folder where it keeps the last folder;",
        "otherwise that is " + std::string{kTexts.dataFolder} + ".",
    };
}

std::string versionLine() { return std::string{"tovelin "} + TOVELIN_VERSION; }

}  // namespace tvl
