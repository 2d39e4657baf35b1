#include "e2e/fake_file_manager_process.hpp"

#include <string_view>

#include "e2e/bus_client.hpp"
#include "e2e/programs.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

using namespace std::chrono_literals;

FakeFileManagerProcess::FakeFileManagerProcess(const SessionBus& bus, const std::string& control,
                                               const std::string& home)
    : fake{kFakeFileManagerProgram, bus, control, home} {}

std::size_t FakeFileManagerProcess::propertyQueriesSoFar(const std::string& busAddress) {
    const auto pings = fake.said("ping");
    BusClient client{busAddress};
    client.callWithoutArguments("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                "org.freedesktop.FileManager1", "Ping");
    // Said in order: once the ping is read, every query before it is too.
    waitFor([&] { return fake.said("ping") > pings; }, 10s);
    return propertyQueries();
}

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
