#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/activation_token.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "return/permission_notice.hpp"
#include "return/target_decision.hpp"
#include "store/last_folder_store.hpp"

namespace tvl {

// Taking the user back to their folder when the program is started or
// activated. Its fields are touched on the main thread only; the decision runs
// in the background on copies and hands its result back to the main queue.
class ReturnFlow final : public std::enable_shared_from_this<ReturnFlow> {
public:
    static std::shared_ptr<ReturnFlow> make(Services services, std::shared_ptr<LastFolderStore> store);

    // The token goes with the trigger: kept when it is accepted, dropped with it otherwise.
    void scheduleReturn(const ActivationToken& token = {});
    void performReturn(const ActivationToken& token = {});

    // From the decision's start until its folder has been asked to open.
    bool isReturnInFlight() const { return working; }
    // The next trigger passes the debounce however recent the last one was.
    void forgetLastTrigger() { lastHandledAt = distantPast; }

private:
    ReturnFlow(Services services, std::shared_ptr<LastFolderStore> store);

    void findReturnTarget(std::optional<std::string> saved, const ActivationToken& token);
    void completeReturn(const TargetDecision& decision, bool permissionDenied, const ActivationToken& token);

    Instant lastHandledAt = distantPast;
    bool working = false;
    PermissionNotice notice;
    const std::shared_ptr<LastFolderStore> store;
    const Services services;
};

}  // namespace tvl
