# Installs missing Debian packages when run as root; otherwise names the exact
# apt-get line. Sourced by the run and test commands.

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# install_packages required|optional PACKAGE...
# Required packages must be there afterwards, or this fails. Optional ones serve
# only some tests, which skip, saying why, where the packages cannot be had.
install_packages() {
    local need=$1 package missing=()
    shift
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages ($need). Install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        [ "$need" = optional ]
        return
    fi
    apt-get update -q >/dev/null || true
    # Only what is needed: a Recommends can bring a display manager, network
    # daemons and a sound server, with their services enabled.
    if ! DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends \
        "${missing[@]}"; then
        echo "Could not install ${missing[*]}." >&2
        [ "$need" = optional ]
        return
    fi
}

# rsvg-convert (librsvg2-bin) renders the tray icon's sizes from its SVG, and gdk-pixbuf reads
# them back as pixels; libxcb1-dev is there for its headers only: libxcb itself is loaded at run
# time, on X; libwayland-dev (with its scanner) for the client that ends an unused startup on Wayland.
build_packages=(cmake ninja-build g++ pkg-config libutf8proc-dev libglib2.0-dev libdbusmenu-glib-dev librsvg2-bin
                libgdk-pixbuf-2.0-dev libxcb1-dev libwayland-dev)
# What `cpack -G DEB` needs besides the build: dpkg-shlibdeps computes the
# dependencies, and it reads the binaries with `file`.
package_packages=(dpkg-dev file)
# The file managers' extensions, each built only where its development files are.
optional_build_packages=(libgtk-3-dev libnemo-extension-dev libcaja-extension-dev libthunarx-3-dev)
# gdbus, with which the run command sees whether Tovelin already runs.
run_packages=(libglib2.0-bin)
test_packages=(libgtest-dev libgmock-dev dbus-daemon desktop-file-utils libglib2.0-bin clang-format)
# The macOS layer's syntax check against GNUstep's headers, and its property lists.
macos_check_packages=(clang libc++-dev libgnustep-base-dev libgnustep-gui-dev gnustep-make libblocksruntime-dev
                      libxml2-utils)
# bindfs, for a data folder on FUSE, mounts with either FUSE; fuse3's fusermount3 unmounts it.
optional_test_packages=(nautilus xvfb scrot xdotool imagemagick lintian "${package_packages[@]}" bindfs fuse3
                        "${macos_check_packages[@]}")
# A real notification server for the notice's end-to-end test.
optional_test_packages+=(dunst)
# A GTK menu bar that reads the exported menu model, as a global menu does.
optional_test_packages+=(python3-gi gir1.2-gtk-3.0)
# A real tray panel, for the icon as a host draws it; GTK draws a symbolic
# icon from SVG through gdk-pixbuf's SVG loader (librsvg2-common), which GTK
# only recommends.
optional_test_packages+=(xfce4-panel librsvg2-common)
# A real GNOME Shell, headless on Wayland, for the focus test; gjs draws the
# window in front of the file manager's.
optional_test_packages+=(gnome-shell gjs)
# Two X11 window managers, which judge focus stealing each in its own way, for
# the X11 focus test.
optional_test_packages+=(xfwm4 openbox)
# openbox also tells which window is in front, for tracking that follows focus.
# Thunar, Nemo and Caja, real under Xvfb, for the returns to each of them and
# for our extensions loaded into them.
optional_test_packages+=(thunar nemo caja)
# Dolphin publishes no window list: KDE's activity manager tells where it is.
optional_test_packages+=(dolphin kactivitymanagerd)
# The throwaway desktop of `scripts/run --demo`.
demo_packages=(nautilus xvfb dbus-daemon scrot xdotool)
# Its screenshots' captions, drawn with ImageMagick's convert where it is there.
demo_optional_packages=(imagemagick)
# The bench's baseline pollers (bench/sd_bus_poller.c), real Nautilus to poll, and openbox on Xvfb
# for tracking on X.
bench_packages=(libsystemd-dev nautilus xvfb openbox)
# The libFuzzer targets: clang and its fuzzer runtime.
fuzz_packages=(clang libclang-rt-14-dev)
