#include "e2e/fake_file_manager_process.hpp"

#include <cstdio>
#include <fstream>

#include "e2e/bus_client.hpp"
#include "e2e/programs.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

ChildProcess::Options fakeOptions(const SessionBus& bus, const std::string& root, const std::string& control,
                                  const std::string& shown) {
    return {
        .arguments = {kFakeFileManagerProgram, control, shown},
        .environment = Environment::isolated(root).set("DBUS_SESSION_BUS_ADDRESS", bus.address()),
        .passAsFd3 = -1,
    };
}

std::string writtenControl(const std::string& path, const std::string& text) {
    std::ofstream{path} << text;
    return path;
}

}  // namespace

FakeFileManagerProcess::FakeFileManagerProcess(const SessionBus& bus, const std::string& control)
    : controlPath{writtenControl(folder / "control", control)},
      shownPath{folder / "shown"},
      child{fakeOptions(bus, folder.path(), controlPath, shownPath)} {}

bool FakeFileManagerProcess::ready() {
    return waitFor([&] { return child.standardOutput().starts_with("ready\n"); }, 10s);
}

void FakeFileManagerProcess::control(const std::string& text) {
    const std::string temporary = controlPath + ".test-tmp";
    std::ofstream{temporary} << text;
    std::rename(temporary.c_str(), controlPath.c_str());
}

std::string FakeFileManagerProcess::controlText() const { return readFile(controlPath); }

std::vector<std::string> FakeFileManagerProcess::shownUris() const { return linesOf(readFile(shownPath)); }

std::size_t FakeFileManagerProcess::propertyQueries() const {
    std::size_t count = 0;
    for (const auto& line : linesOf(child.standardOutput())) if (line == "get") ++count;
    return count;
}

std::string windowLine(const std::string& id, const std::vector<std::string>& folders) {
    std::string line = "window " + id;
    for (const auto& folder : folders) line += " " + fileUri(folder);
    return line + "\n";
}

}  // namespace tvl::e2e
