#!/usr/bin/env bash
# linux_only_name_check.sh SOURCE_ROOT NAME HEADER USE [FLAG...]
# One line of darwin/linux_only_names.txt: a file that includes HEADER and
# evaluates USE builds on Linux, and the Apple pass (apple_branches_check.sh)
# refuses it, as a Mac would: the stand-ins hide NAME, while the use itself is
# sound. Exits 77, saying why, without clang++.
set -uo pipefail

source_root=$1 name=$2 header=$3 use=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)

command -v clang++ >/dev/null || { echo "skipped: no clang++ (Debian package clang)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe="$work/uses_${name//[^A-Za-z0-9_]/_}.cpp"
printf '#include <%s>\n\nvoid probe();\nvoid probe() { %s; }\n' "$header" "$use" >"$probe"

if ! output=$(clang++ -x c++ -std=c++20 -fsyntax-only "$@" -Werror "$probe" 2>&1); then
    echo "the use of $name does not build on Linux either, so its refusal would prove nothing:"
    echo "$output"
    exit 1
fi
if "$here/apple_branches_check.sh" "$source_root" "$probe" "$@" >/dev/null 2>&1; then
    echo "the Apple pass accepted $name from <$header>, which Darwin lacks"
    exit 1
fi
