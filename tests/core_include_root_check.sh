#!/usr/bin/env bash
# core_include_root_check.sh COMPILER CORE_INCLUDE_DIR
# Through the core's include root the platform interfaces are found and no
# platform layer's header is: the core's build refuses such an include itself.
set -uo pipefail
compiler=$1 root=$2
status=0

compiles() { printf '#include "%s"\n' "$1" | "$compiler" -std=c++20 -fsyntax-only -x c++ -I "$root" - 2>/dev/null; }

for header in platform/services.hpp return/return_flow.hpp; do
    compiles "$header" || { echo "the core cannot include $header"; status=1; }
done
for header in platform/posix/posix_file_system.hpp platform/linux/linux_platform.hpp \
        platform/linux/dbus/dbus_message.hpp platform/macos/script_service.hpp; do
    compiles "$header" && { echo "the core can include $header"; status=1; }
done
exit $status
