#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl {

// The process, its user and its environment.
class Process {
public:
    virtual ~Process() = default;

    virtual std::string homeDirectory() const = 0;
    // The user's application-support folders, most specific first; possibly empty.
    virtual std::vector<std::string> applicationSupportDirectories() const = 0;
    virtual std::optional<std::string> environmentValue(const std::string& name) const = 0;
    // Program path first.
    virtual std::vector<std::string> arguments() const = 0;
    // The text and one line feed, flushed at once.
    virtual void writeLine(const std::string& text) = 0;
    // Ends the process at once. A test double records the first status and returns.
    virtual void exit(int status) = 0;
    // A fresh random UUID, upper-case 8-4-4-4-12.
    virtual std::string uuidString() = 0;
};

}  // namespace tvl
