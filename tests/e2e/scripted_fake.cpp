#include "e2e/scripted_fake.hpp"

#include <cstdio>
#include <fstream>

#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

std::string writtenControl(const std::string& path, const std::string& text) {
    std::ofstream{path} << text;
    return path;
}

}  // namespace

ScriptedFake::ScriptedFake(const char* program, const SessionBus& bus, const std::string& control,
                           const std::string& home)
    : controlPath{writtenControl(folder / "control", control)}, recordPath{folder / "record"},
      child{{
          .arguments = {program, controlPath, recordPath},
          .environment = home.empty()
                             ? Environment::isolated(folder.path()).set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                             : Environment::isolated(folder.path())
                                   .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                                   .set("HOME", home),
          .passAsFd3 = -1,
      }} {}

bool ScriptedFake::ready() {
    return waitFor([&] { return child.standardOutput().starts_with("ready\n"); }, 10s);
}

void ScriptedFake::control(const std::string& text) {
    const std::string temporary = controlPath + ".test-tmp";
    std::ofstream{temporary} << text;
    std::rename(temporary.c_str(), controlPath.c_str());
}

std::string ScriptedFake::controlText() const { return readFile(controlPath); }

std::vector<std::string> ScriptedFake::records() const { return linesOf(readFile(recordPath)); }

std::size_t ScriptedFake::said(const std::string& line) const {
    std::size_t count = 0;
    for (const auto& said : linesOf(child.standardOutput()))
        if (said == line) ++count;
    return count;
}

}  // namespace tvl::e2e
