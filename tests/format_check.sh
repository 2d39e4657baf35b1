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
# Found by name rather than asked of git: a tree unpacked from an archive,
# or on a machine without git, is checked the same.
mapfile -t files < <(find bench data extensions src tests -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.mm' \) | sort)
[ "${#files[@]}" -gt 0 ] || { echo "no source files found under $1"; exit 1; }
clang-format --dry-run -Werror --style=file "${files[@]}"
