# Installs missing Debian packages when run as root; otherwise names the exact
# apt-get line and fails. Sourced by the run and test commands.

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing_packages() {
    local package
    for package in "$@"; do
        package_installed "$package" || printf '%s\n' "$package"
    done
}

apt_install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}

apt_updated=no
apt_update_once() {
    if [ "$apt_updated" = no ]; then
        apt-get update -q >/dev/null || true
        apt_updated=yes
    fi
}

# Every package named here must be there afterwards, or this fails.
require_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    apt_update_once
    apt_install "${missing[@]}"
}

# Packages that only some tests need: those tests skip, saying why, where these cannot be had.
offer_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Optional test packages missing (their tests will be skipped): sudo apt-get install -y ${missing[*]}" >&2
        return 0
    fi
    apt_update_once
    apt_install "${missing[@]}" || echo "Could not install ${missing[*]}; their tests will be skipped." >&2
}

build_packages=(cmake ninja-build g++ pkg-config libutf8proc-dev libglib2.0-dev)
test_packages=(libgtest-dev libgmock-dev dbus-daemon)
optional_test_packages=(nautilus xvfb)
