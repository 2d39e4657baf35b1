#pragma once

#include "platform/alert.hpp"

namespace tvl {

// NSAlert. runModal returns at once: the modal run starts from the main run
// loop as soon as the caller's own main-queue work has finished.
class AppKitAlertService final : public AlertService {
public:
    std::unique_ptr<Alert> makeAlert() override;
};

}  // namespace tvl
