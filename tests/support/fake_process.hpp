#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "posix/uuid.hpp"
#include "platform/process.hpp"

namespace tvl::test {

class FakeProcess final : public Process {
public:
    std::string home = "/home/tester";
    std::vector<std::string> supportDirectories{"/home/tester/.local/share"};
    std::map<std::string, std::string> environment;
    std::vector<std::string> argumentList{"/usr/bin/tovelin"};
    std::vector<std::string> lines;
    std::optional<int> exitStatus;
    std::string lastUuid;

    std::string homeDirectory() const override { return home; }
    std::vector<std::string> applicationSupportDirectories() const override { return supportDirectories; }
    std::optional<std::string> environmentValue(const std::string& name) const override {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    }
    std::vector<std::string> arguments() const override { return argumentList; }
    // Once ended, a process writes nothing more.
    void writeLine(const std::string& text) override {
        if (!exitStatus) lines.push_back(text);
    }
    void exit(int status) override {
        if (!exitStatus) exitStatus = status;
    }
    // Really random: tests run side by side and must not share scratch folders.
    std::string uuidString() override { return lastUuid = randomUuidString(); }
};

}  // namespace tvl::test
