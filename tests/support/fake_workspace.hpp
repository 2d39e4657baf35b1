#pragma once

#include "platform/workspace.hpp"
#include "support/effect_log.hpp"

namespace tvl::test {

class FakeWorkspace final : public Workspace {
public:
    explicit FakeWorkspace(EffectLog& log) : log{log} {}
    // "open PATH", with " token TEXT" when the trigger carried one.
    void openFolderLocation(const std::string& folderPath, const ActivationToken& token) override {
        log.record("open " + folderPath + withToken(token));
    }
    void openNewWindow(const std::string& folderPath, const ActivationToken& token) override {
        log.record("new window " + folderPath + withToken(token));
    }
    // "discard TEXT"; nothing for an empty token, which holds nothing up.
    void discardToken(const ActivationToken& token) override {
        if (!token.empty()) log.record("discard " + token.text());
    }

private:
    static std::string withToken(const ActivationToken& token) {
        return token.empty() ? std::string{} : " token " + token.text();
    }

    EffectLog& log;
};

}  // namespace tvl::test
