/*
 * Builds an ordered list of paths from the running program's location and the build's settings,
 * then tries each until one yields a session. A path that fails adds one line to the failures and
 * the search moves on. Success clears those lines, so the caller gets either a session or the
 * reasons there is none.
 */
#include "linux/session/session_loader.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "linux/process/running_program.hpp"
#include "linux/session/module_session.hpp"

namespace tvl {

namespace {

constexpr const char* kModuleFileName = "tovelin-session.so";

// The loader's message usually starts with the path again.
std::string reasonFor(const std::string& path, const char* message) {
    std::string reason = message != nullptr ? message : "unknown error";
    const auto prefix = path + ": ";
    // The caller puts the path in front itself: for /a/m.so, "/a/m.so: cannot open" is cut to
    // "cannot open".
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    return reason;
}

}  // namespace

std::vector<std::string> sessionModuleCandidates(const std::string& program, const SessionModulePlaces& places) {
    std::vector<std::filesystem::path> paths;
    if (!program.empty()) {
        // For /opt/t/bin/app the folder is /opt/t/bin, and the second candidate normalises to
        // /opt/t/lib/tovelin/tovelin-session.so.
        const auto folder = std::filesystem::path{program}.parent_path();
        paths.push_back(folder / kModuleFileName);
        paths.push_back(folder / "../lib/tovelin" / kModuleFileName);
        // The configured library folder, relative to the prefix: it may be a
        // multiarch one such as lib/x86_64-linux-gnu.
        paths.push_back(folder / ".." / places.relativeLibraryFolder / kModuleFileName);
    }
    paths.emplace_back(places.configuredPath);

    std::vector<std::string> candidates;
    for (const auto& path : paths) {
        // Normalised as text, without touching the disk, so that /usr/bin/../lib/tovelin and
        // /usr/lib/tovelin compare equal; the first occurrence keeps its place.
        auto text = path.lexically_normal().string();
        if (std::ranges::find(candidates, text) == candidates.end()) candidates.push_back(std::move(text));
    }
    return candidates;
}

SessionLoad loadGlibSession(const std::vector<std::string>& arguments, ShownFolders& shown) {
    SessionLoad load;
    const SessionModulePlaces built{TOVELIN_SESSION_MODULE_RELATIVE_DIR, TOVELIN_SESSION_MODULE_INSTALL_PATH};
    for (const auto& path : sessionModuleCandidates(runningProgram(), built)) {
        // Never unloaded: the session lives until the process ends.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            load.failures.push_back(path + ": " + reasonFor(path, ::dlerror()));
            continue;
        }
        ::dlerror();
        // The error state was emptied just above, so a message read after a null symbol belongs to
        // this lookup.
        auto* open = reinterpret_cast<TvlOpenSession*>(::dlsym(module, TVL_OPEN_SESSION_SYMBOL));
        if (open == nullptr) {
            load.failures.push_back(path + ": " + reasonFor(path, ::dlerror()));
            continue;
        }
        load.session = openModuleSession(*open, arguments, shown);
        if (load.session == nullptr) {
            load.failures.push_back(path + ": the module could not open the session");
            continue;
        }
        load.failures.clear();
        return load;
    }
    return load;
}

}  // namespace tvl
