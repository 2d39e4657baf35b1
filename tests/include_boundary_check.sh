#!/usr/bin/env bash
# include_boundary_check.sh SOURCE_ROOT
# The core includes no platform layer, and no platform layer includes the
# core: a platform file reaches only the interfaces in src/platform/*.hpp
# and the other files of the platform layers.
set -uo pipefail
shopt -s nullglob
src=$1/src
status=0

core_dirs=("$src"/app "$src"/return "$src"/store "$src"/finder "$src"/l10n "$src"/diag "$src"/text)
if found=$(grep -rnE '#(include|import) [<"](platform/(linux|macos|posix)/|gio/|glib|AppKit/|Foundation/)' \
        "${core_dirs[@]}" "$src"/platform/*.hpp "$src"/platform/*.cpp); then
    echo "the core includes a platform header:"
    echo "$found"
    status=1
fi
# The application's delegate routes to the units; none of them reaches back up to it.
if found=$(grep -rnE '#(include|import) "app/' "$src"/return "$src"/finder "$src"/diag "$src"/store \
        "$src"/l10n "$src"/text); then
    echo "a unit includes the application's layer:"
    echo "$found"
    status=1
fi
if found=$(grep -rnE '#(include|import) "' "$src"/platform/linux "$src"/platform/macos "$src"/platform/posix |
        grep -vE '#(include|import) "platform/'); then
    echo "a platform file includes the core:"
    echo "$found"
    status=1
fi
exit $status
