#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "macos/script_service.hpp"
#include "support/effect_log.hpp"

namespace tvl::test {

// The macOS layer's script service, answering every run with the scripted outcome and recording each run as "query".
class FakeScriptService final : public ScriptService {
public:
    explicit FakeScriptService(EffectLog& log) : log{log} {}

    bool acceptsSource = true;
    std::string lastSource;

    void answer(ScriptRun run) {
        const std::lock_guard lock{mutex};
        scripted = std::move(run);
    }
    void answerPath(const std::string& path) { answer({.error = std::nullopt, .resultText = path}); }
    void answerNoWindow() { answerPath(""); }
    void answerError(std::optional<ScriptErrorNumber> number) {
        answer({.error = ScriptError{number}, .resultText = std::nullopt});
    }

    std::unique_ptr<Script> scriptWithSource(std::string_view source) override {
        lastSource = std::string{source};
        if (!acceptsSource) return nullptr;
        return std::make_unique<ScriptedRun>(*this);
    }

private:
    struct ScriptedRun final : Script {
        explicit ScriptedRun(FakeScriptService& owner) : owner{owner} {}
        ScriptRun executeAndReturnError() override {
            owner.log.record("query");
            const std::lock_guard lock{owner.mutex};
            return owner.scripted;
        }
        FakeScriptService& owner;
    };

    EffectLog& log;
    std::mutex mutex;
    ScriptRun scripted{.error = std::nullopt, .resultText = ""};
};

}  // namespace tvl::test
