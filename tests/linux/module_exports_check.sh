#!/usr/bin/env bash
# module_exports_check.sh MODULE SYMBOL...
# The session module exports exactly the entry points named, nothing else.
set -uo pipefail
module=$1
shift
exported=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$exported" != "$expected" ]; then
    echo "the module exports:"
    echo "$exported"
    echo "expected only:"
    echo "$expected"
    exit 1
fi
