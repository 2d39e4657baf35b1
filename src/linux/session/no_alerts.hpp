#pragma once

#include <memory>
#include <string_view>

#include "platform/alert.hpp"

namespace tvl {

// Alerts that show nothing, where no notice can be shown.
class NoAlerts final : public AlertService {
public:
    std::unique_ptr<Alert> makeAlert() override { return std::make_unique<Unshown>(); }
    bool isModalAlertUp() const override { return false; }

private:
    struct Unshown final : Alert {
        void setMessageText(std::string_view) override {}
        void setInformativeText(std::string_view) override {}
        void addButtonWithTitle(std::string_view) override {}
        void show() override {}
    };
};

}  // namespace tvl
