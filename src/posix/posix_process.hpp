#pragma once

#include <string>
#include <vector>

#include "platform/process.hpp"

namespace tvl {

// Everything but the application-support lookup, which each system answers its own way.
class PosixProcess : public Process {
public:
    PosixProcess(int argc, char** argv);

    std::string homeDirectory() const override;
    std::optional<std::string> environmentValue(const std::string& name) const override;
    std::vector<std::string> arguments() const override;
    void writeLine(const std::string& text) override;
    void exit(int status) override;
    std::string uuidString() override;

private:
    std::vector<std::string> argumentList;
};

}  // namespace tvl
