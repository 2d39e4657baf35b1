#include "platform/linux/session_loader.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace tvl {

namespace {

constexpr const char* kModuleFileName = "tovelin-session.so";

std::vector<std::string> moduleCandidates() {
    std::vector<std::string> candidates;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back((program.parent_path() / kModuleFileName).string());
    candidates.emplace_back(TOVELIN_SESSION_MODULE_INSTALL_PATH);
    return candidates;
}

}  // namespace

std::unique_ptr<Session> loadGlibSession(const std::vector<std::string>& arguments, ShownFolders& shown) {
    for (const auto& path : moduleCandidates()) {
        // Never unloaded: the session lives until the process ends.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) continue;
        auto* make = reinterpret_cast<MakeGlibSession*>(::dlsym(module, kMakeGlibSessionSymbol));
        if (make != nullptr) return std::unique_ptr<Session>{make(arguments, shown)};
    }
    return nullptr;
}

}  // namespace tvl
