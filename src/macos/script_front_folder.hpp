#pragma once

#include "platform/front_folder.hpp"
#include "macos/script_service.hpp"

namespace tvl {

// The front folder as Finder's script answers it: error -1743 is the refusal,
// any other error or a script that was not accepted is no folder. Plain C++,
// so that its reading of every outcome is tested wherever the tests run.
class ScriptFrontFolder final : public FrontFolderService {
public:
    explicit ScriptFrontFolder(ScriptService& scripts) : scripts{scripts} {}

    FrontFolderAnswer askFrontFolder() override;

private:
    ScriptService& scripts;
};

}  // namespace tvl
