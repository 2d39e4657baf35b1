#pragma once

#include <memory>
#include <string_view>

#include "platform/dispatch.hpp"

namespace tvl {

// A notice with a headline, an explanation and buttons.
class Alert {
public:
    virtual ~Alert() = default;
    virtual void setMessageText(std::string_view text) = 0;
    virtual void setInformativeText(std::string_view text) = 0;
    virtual void addButtonWithTitle(std::string_view title) = 0;
    // Shows the notice, to stay until the user answers where it waits for an
    // answer; returns at once. Which button was pressed is not reported.
    virtual void show() = 0;
    // As show(), and `answered` runs on the main thread once the user has
    // answered; never where the notice waits for no answer.
    virtual void showThen(Work) { show(); }
};

class AlertService {
public:
    virtual ~AlertService() = default;
    // A fresh alert with the platform's default style and icon, no buttons yet.
    virtual std::unique_ptr<Alert> makeAlert() = 0;
    // Whether one of its alerts is up and modal, waiting for the user's answer;
    // never where alerts block nothing.
    virtual bool isModalAlertUp() const = 0;
};

}  // namespace tvl
