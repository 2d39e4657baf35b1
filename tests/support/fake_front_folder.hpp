#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/front_folder.hpp"
#include "support/effect_log.hpp"

namespace tvl::test {

// Answers every question with the scripted answer and records each as "query".
class FakeFrontFolder final : public FrontFolderService {
public:
    // How a question from the main thread is answered, where it is asked there.
    enum class OnMainLoop { notAsked, answersWithinTheCall, answersWhenReleased };

    explicit FakeFrontFolder(EffectLog& log) : log{log} {}

    void askedOnMainLoop(OnMainLoop way) { onMainLoop = way; }
    void releaseMainLoopAnswers() {
        auto waiting = std::move(held);
        held.clear();
        for (const auto& answered : waiting) answered(scripted());
    }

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
        return scripted();
    }
    bool asksOnMainLoop() const override { return onMainLoop != OnMainLoop::notAsked; }
    void askFrontFolderOnMainLoop(std::function<void(FrontFolderAnswer)> answered) override {
        log.record("query");
        if (onMainLoop == OnMainLoop::answersWithinTheCall) {
            answered(scripted());
        } else {
            held.push_back(std::move(answered));
        }
    }

private:
    FrontFolderAnswer scripted() {
        const std::lock_guard lock{mutex};
        return next;
    }

    EffectLog& log;
    std::mutex mutex;
    FrontFolderAnswer next{.folder = "", .refused = false};
    OnMainLoop onMainLoop = OnMainLoop::notAsked;
    std::vector<std::function<void(FrontFolderAnswer)>> held;
};

}  // namespace tvl::test
