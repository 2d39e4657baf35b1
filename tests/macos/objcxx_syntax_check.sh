#!/usr/bin/env bash
# objcxx_syntax_check.sh SOURCE_ROOT FILE [WARNING...]
# Compiles FILE as a Mac would (Objective-C++ with ARC and blocks, C++20,
# libc++), but only as far as its syntax and types, against GNUstep's
# Foundation and AppKit headers and our stand-ins for what GNUstep lacks.
# Warnings are errors. Exits 77, saying why, where the tools are missing.
set -uo pipefail

source_root=$1 file=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "skipped: $*"
    exit 77
}

command -v clang++ >/dev/null || skip "no clang++ (Debian package clang)"
[ -f /usr/include/GNUstep/AppKit/AppKit.h ] || skip "no GNUstep AppKit headers (libgnustep-gui-dev)"
[ -f /usr/include/Block.h ] || skip "no blocks runtime header (libblocksruntime-dev)"
# GNUstep's headers build on the Objective-C runtime headers that come with GCC.
gcc_include=$(gcc -print-file-name=include 2>/dev/null)
[ -f "$gcc_include/objc/objc.h" ] ||
    skip "no Objective-C runtime headers (libobjc-12-dev, which libgnustep-base-dev brings)"
echo '#include <version>' | clang++ -x c++ -stdlib=libc++ -fsyntax-only - 2>/dev/null ||
    skip "no libc++ headers (libc++-dev)"

exec clang++ -x objective-c++ -std=c++20 -fsyntax-only -fobjc-arc -fblocks -fobjc-runtime=gnustep-2.0 \
    -stdlib=libc++ "$@" -Werror \
    -isystem "$here/include" -isystem /usr/include/GNUstep -idirafter "$gcc_include" \
    -include "$here/apple_additions.h" -I "$source_root/src" -I "$source_root/src/core" "$file"
