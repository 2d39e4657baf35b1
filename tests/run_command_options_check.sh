#!/usr/bin/env bash
# run_command_options_check.sh PROGRAM RUN_COMMAND
# The run command passes the program's options straight on; it names each of
# them, as the program's own --help lists them, and no other.
set -uo pipefail
program=$1 run=$2
options=$("$program" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | sort)
named=$(grep -o '" --[a-z-]* "' "$run" | tr -d '" ' | sort -u)
if [ "$options" != "$named" ]; then
    echo "the program's options:"
    echo "$options"
    echo "the run command names:"
    echo "$named"
    exit 1
fi
