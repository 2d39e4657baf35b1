#pragma once

#include <mutex>
#include <string>

#include "platform/front_folder.hpp"
#include "support/effect_log.hpp"

namespace tvl::test {

// Answers every question with the scripted answer and records each as "query".
class FakeFrontFolder final : public FrontFolderService {
public:
    explicit FakeFrontFolder(EffectLog& log) : log{log} {}

    void answer(FrontFolderAnswer scripted) {
        const std::lock_guard lock{mutex};
        next = std::move(scripted);
    }
    void answerPath(const std::string& text) { answer({.folder = text, .refused = false}); }
    void answerNoWindow() { answerPath(""); }
    // The file manager could not be asked, or gave nothing usable.
    void answerFailure() { answer({.folder = std::nullopt, .refused = false}); }
    void answerRefusal() { answer({.folder = std::nullopt, .refused = true}); }

    FrontFolderAnswer askFrontFolder() override {
        log.record("query");
        const std::lock_guard lock{mutex};
        return next;
    }

private:
    EffectLog& log;
    std::mutex mutex;
    FrontFolderAnswer next{.folder = "", .refused = false};
};

}  // namespace tvl::test
