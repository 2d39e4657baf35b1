#include "e2e/fake_file_manager_process.hpp"

#include <string_view>

#include "e2e/bus_client.hpp"
#include "e2e/programs.hpp"

namespace tvl::e2e {

FakeFileManagerProcess::FakeFileManagerProcess(const SessionBus& bus, const std::string& control,
                                               const std::string& home)
    : fake{kFakeFileManagerProgram, bus, control, home} {}

std::string windowLine(const std::string& id, const std::vector<std::string>& folders) {
    std::string line = "window " + id;
    for (const auto& folder : folders) line += " " + fileUri(folder);
    return line + "\n";
}

std::string windowOpenedAfterShow(std::size_t queries, const std::string& id, const std::vector<std::string>& folders) {
    const auto window = windowLine(id, folders).substr(std::string_view{"window"}.size());
    return "window-after-show " + std::to_string(queries) + window;
}

}  // namespace tvl::e2e
