#pragma once

#include <utility>
#include <vector>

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
    // Only where `reportsOpening` is set, as on a platform that tells when the
    // file manager has the folder: "open PATH behind"; the report waits for reportOpened().
    bool openFolderLocationBehind(const std::string& folderPath, const ActivationToken& token, Work opened) override {
        if (!reportsOpening) return false;
        log.record("open " + folderPath + " behind" + withToken(token));
        reports.push_back(std::move(opened));
        return true;
    }
    // Each report not yet delivered, in order, as the main queue would run them.
    void reportOpened() {
        for (auto& report : std::exchange(reports, {})) report();
    }
    void bringFileManagerForward() override { log.record("file manager forward"); }
    void openNewWindow(const std::string& folderPath, const ActivationToken& token) override {
        log.record("new window " + folderPath + withToken(token));
    }
    // "discard TEXT"; nothing for an empty token, which holds nothing up.
    void discardToken(const ActivationToken& token) override {
        if (!token.empty()) log.record("discard " + token.text());
    }

    bool reportsOpening = false;

private:
    static std::string withToken(const ActivationToken& token) {
        return token.empty() ? std::string{} : " token " + token.text();
    }

    EffectLog& log;
    std::vector<Work> reports;
};

}  // namespace tvl::test
