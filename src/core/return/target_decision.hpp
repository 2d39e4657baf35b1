#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tvl {

// Which folder a return shows: one of the candidates, or a new window on home.
class TargetDecision {
public:
    enum class Kind { open, newWindow };

    static TargetDecision open(std::string path) { return {Kind::open, std::move(path)}; }
    static TargetDecision newWindow(std::string path) { return {Kind::newWindow, std::move(path)}; }

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

    // Same case and canonically equivalent paths.
    friend bool operator==(const TargetDecision& first, const TargetDecision& second);

private:
    TargetDecision(Kind kind, std::string path) : kind_{kind}, path_{std::move(path)} {}

    Kind kind_;
    std::string path_;
};

struct TargetCandidates {
    std::optional<std::string> saved;
    std::optional<std::string> currentFinder;
    std::string home;
    // Called at most twice, on the caller's thread, never with an empty path.
    std::function<bool(const std::string&)> isDirectory;
};

// The saved folder, else the file manager's, else a new window on home;
// every path comes back exactly as it was given.
TargetDecision decideTarget(const TargetCandidates& candidates);

}  // namespace tvl
