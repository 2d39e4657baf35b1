#pragma once

#include "platform/workspace.hpp"
#include "support/effect_log.hpp"

namespace tvl::test {

class FakeWorkspace final : public Workspace {
public:
    explicit FakeWorkspace(EffectLog& log) : log{log} {}
    void openFolderLocation(const std::string& folderPath) override { log.record("open " + folderPath); }

private:
    EffectLog& log;
};

}  // namespace tvl::test
