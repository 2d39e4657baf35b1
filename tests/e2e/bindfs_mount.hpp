#pragma once

#include <memory>
#include <string>

#include "e2e/child_process.hpp"

namespace tvl::e2e {

// `source` seen again at `mountPoint` through bindfs, a FUSE file system;
// both folders are made. Unmounted when the object goes.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& mountPoint);
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    ~BindMount();

    bool mounted() const { return isMounted; }
    // What bindfs said when it could not mount.
    std::string why() const { return daemon ? daemon->standardError() : "bindfs did not start"; }

private:
    const std::string mountPoint;
    const test::TemporaryDirectory scratch;
    std::unique_ptr<ChildProcess> daemon;
    bool isMounted = false;
};

}  // namespace tvl::e2e
