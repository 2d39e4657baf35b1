#include "app/app_delegate.hpp"

namespace tvl {

// The notice itself is not built yet; the return flow already calls it where it belongs.
void AppDelegate::showPermissionAlertOnce() {}

}  // namespace tvl
