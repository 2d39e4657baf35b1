#include "e2e/fake_file_manager_process.hpp"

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

}  // namespace tvl::e2e
