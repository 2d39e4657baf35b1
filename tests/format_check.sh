#!/usr/bin/env bash
# format_check.sh SOURCE_ROOT
# Every C, C++ and Objective-C++ file of the tree follows its .clang-format
# (the top one; extensions/ has its own, for C in the GLib programs' style).
set -uo pipefail
cd "$1" || exit 1
if ! command -v clang-format >/dev/null 2>&1; then
    echo "skipped: clang-format is not installed (Debian package clang-format)"
    exit 77
fi
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp' '*.mm' 2>/dev/null)
[ "${#files[@]}" -gt 0 ] || { echo "no files listed (not a git checkout?)"; exit 1; }
clang-format --dry-run -Werror --style=file "${files[@]}"
