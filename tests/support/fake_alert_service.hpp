#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/alert.hpp"
#include "support/effect_log.hpp"
#include "support/manual_clock.hpp"

namespace tvl::test {

// Records each alert's modal run as "alert <message>", and its texts and the
// moment it came up. An alert is answered as it comes up, unless `keepUp` is
// set: then it stays up until answer(). What waits for the answer runs then.
class FakeAlertService final : public AlertService {
public:
    struct Shown {
        std::string message;
        std::string informative;
        std::vector<std::string> buttons;
        Instant at;
    };

    FakeAlertService(EffectLog& log, const ManualClock& clock) : log{log}, clock{clock} {}

    std::unique_ptr<Alert> makeAlert() override {
        ++made;
        return std::make_unique<RecordingAlert>(*this);
    }

    bool isModalAlertUp() const override { return up; }
    void answer() {
        up = false;
        if (const auto answered = std::exchange(whenAnswered, {})) answered();
    }

    int made = 0;
    std::vector<Shown> shown;
    bool keepUp = false;

private:
    struct RecordingAlert final : Alert {
        explicit RecordingAlert(FakeAlertService& owner) : owner{owner} {}
        void setMessageText(std::string_view text) override { contents.message = text; }
        void setInformativeText(std::string_view text) override { contents.informative = text; }
        void addButtonWithTitle(std::string_view title) override { contents.buttons.emplace_back(title); }
        void show() override {
            contents.at = owner.clock.now();
            owner.shown.push_back(contents);
            owner.log.record("alert " + contents.message);
            owner.up = owner.keepUp;
        }
        void showThen(Work answered) override {
            show();
            if (owner.up) {
                owner.whenAnswered = std::move(answered);
            } else if (answered) {
                answered();
            }
        }
        FakeAlertService& owner;
        Shown contents;
    };

    EffectLog& log;
    const ManualClock& clock;
    bool up = false;
    Work whenAnswered;
};

}  // namespace tvl::test
