#pragma once

#include "platform/alert.hpp"

namespace tvl {

// NSAlert, run modally. show returns at once: the modal run starts from the main run
// loop as soon as the caller's own main-queue work has finished, and no menu
// is open.
class AppKitAlertService final : public AlertService {
public:
    std::unique_ptr<Alert> makeAlert() override;
    bool isModalAlertUp() const override;
};

}  // namespace tvl
