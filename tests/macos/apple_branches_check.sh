#!/usr/bin/env bash
# apple_branches_check.sh SOURCE_ROOT FILE [FLAG...]
# Compiles a C++ FILE (the core's, the POSIX layer's, a unit test's) as far as
# its syntax and types with __APPLE__ defined and __linux__ not, so every
# branch a Mac takes is compiled, against our declarations of the Darwin calls
# those branches make (darwin/), which also hide what only glibc declares.
# GCC's C++ library stands in for libc++ here: Debian's libc++ asks Darwin's
# C library for its locale functions once __APPLE__ is set, and lacks
# algorithms Xcode's libc++ has; the GNUstep pass compiles the same files with
# libc++. Warnings are errors. Exits 77, saying why, without clang++.
set -uo pipefail

source_root=$1 file=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

command -v clang++ >/dev/null || { echo "skipped: no clang++ (Debian package clang)"; exit 77; }

exec clang++ -x c++ -std=c++20 -fsyntax-only "$@" -Werror \
    -D__APPLE__ -D__MACH__ -U__linux__ -U__linux -Ulinux -U__gnu_linux__ \
    -isystem "$here/darwin" -I "$source_root/src" -I "$source_root/src/core" -I "$source_root/tests" "$file"
