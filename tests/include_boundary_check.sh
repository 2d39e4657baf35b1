#!/usr/bin/env bash
# include_boundary_check.sh SOURCE_ROOT
# Every include runs down the layers, never up: the core includes only itself
# (the build gives it no other include root; this also catches a relative
# path out of it), the application's units never reach back up to the
# delegate, the POSIX layer reaches only the core's interfaces, the program's
# Linux layer never the GLib module, and nothing below the module includes it.
set -uo pipefail
shopt -s nullglob
src=$1/src
status=0

refuse() {
    local what=$1 found
    shift
    if found=$(grep -rnE "$@"); then
        echo "$what:"
        echo "$found"
        status=1
    fi
}

refuse "the core includes something outside it" '#(include|import) [<"](\.\./|linux/|glib_session/|posix/|macos/|gio/|glib|AppKit/|Foundation/)' "$src"/core
refuse "a unit includes the application's layer" '#(include|import) "app/' \
    "$src"/core/{return,store,finder,tracking,l10n,diag,text,platform}
refuse "the return flow includes tracking" '#(include|import) "tracking/' "$src"/core/return "$src"/core/finder
refuse "the POSIX layer includes more than the core's interfaces" \
    '#(include|import) "(app|return|store|finder|tracking|l10n|diag|text|linux|glib_session|macos)/' "$src"/posix
refuse "the program's Linux layer includes the GLib module" '#(include|import) [<"](glib_session/|gio/|glib)' \
    "$src"/linux
refuse "the Linux layers include the macOS layer" '#(include|import) "macos/' "$src"/linux "$src"/glib_session
refuse "a platform layer includes the core's rules" '#(include|import) "(app|return|store|tracking|diag)/' \
    "$src"/posix "$src"/linux "$src"/glib_session
exit $status
