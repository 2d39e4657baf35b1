#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tvl {

// AppleScript's error number for a refused automation permission.
inline constexpr std::int64_t kPermissionDeniedErrorNumber = -1743;

// The one script the program runs: the front window's folder, or the empty
// text when there is none.
inline constexpr std::string_view kFrontFolderScript =
    "tell application \"Finder\"\n"
    "  if (count of windows) is 0 then return \"\"\n"
    "  try\n"
    "    return POSIX path of (target of window 1 as alias)\n"
    "  on error\n"
    "    return \"\"\n"
    "  end try\n"
    "end tell";

// What an error dictionary's error-number entry held, when it held anything.
using ScriptErrorNumber = std::variant<std::int64_t, double, std::string>;

struct ScriptError {
    std::optional<ScriptErrorNumber> errorNumber;
};

struct ScriptRun {
    std::optional<ScriptError> error;
    // Absent when there was no result or it had no text form.
    std::optional<std::string> resultText;
};

class Script {
public:
    virtual ~Script() = default;
    // Compiles and runs at once, blocking the calling thread.
    virtual ScriptRun executeAndReturnError() = 0;
};

// Safe to use from several threads at once.
class ScriptService {
public:
    virtual ~ScriptService() = default;
    // No script object when the source is not accepted.
    virtual std::unique_ptr<Script> scriptWithSource(std::string_view source) = 0;
};

}  // namespace tvl
