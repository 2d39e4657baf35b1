#!/usr/bin/env bash
# bundle_files_check.sh INFO_PLIST ENTITLEMENTS VERSION MINIMUM_SYSTEM STRINGS...
# The app bundle's property lists are well formed and hold what macOS needs to
# ask the user for the Automation permission; each InfoPlist.strings carries
# its own explanation. Exits 77, saying why, without xmllint.
set -uo pipefail

info_plist=$1 entitlements=$2 version=$3 minimum_system=$4
shift 4

command -v xmllint >/dev/null || { echo "skipped: no xmllint (Debian package libxml2-utils)"; exit 77; }

failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

for plist in "$info_plist" "$entitlements"; do
    xmllint --noout "$plist" || fail "$plist is not well-formed XML"
done

# The element right after <key>NAME</key> in the top dictionary.
value_of() {
    xmllint --xpath "string(/plist/dict/key[.='$2']/following-sibling::*[1])" "$1" 2>/dev/null
}
element_after() {
    xmllint --xpath "name(/plist/dict/key[.='$2']/following-sibling::*[1])" "$1" 2>/dev/null
}

while IFS='|' read -r key expected; do
    actual=$(value_of "$info_plist" "$key")
    [ "$actual" = "$expected" ] || fail "Info.plist: $key is \"$actual\", expected \"$expected\""
done <<EXPECTED
CFBundleIdentifier|io.github.tovelin.Tovelin
CFBundleName|Tovelin
CFBundleExecutable|Tovelin
CFBundlePackageType|APPL
CFBundleShortVersionString|$version
CFBundleVersion|$version
LSMinimumSystemVersion|$minimum_system
EXPECTED

[ -n "$(value_of "$info_plist" NSAppleEventsUsageDescription)" ] ||
    fail "Info.plist: no NSAppleEventsUsageDescription: macOS would refuse every Apple event without asking"
[ "$(xmllint --xpath "count(/plist/dict/key[.='LSUIElement'])" "$info_plist")" = 0 ] ||
    fail "Info.plist: LSUIElement would take the app out of the Dock"
[ "$(element_after "$entitlements" com.apple.security.automation.apple-events)" = true ] ||
    fail "entitlements: com.apple.security.automation.apple-events is not true"

for strings in "$@"; do
    iconv -f UTF-8 -t UTF-8 "$strings" >/dev/null 2>&1 || fail "$strings is not UTF-8"
    grep -Eq '^"NSAppleEventsUsageDescription" = "[^"]+";$' "$strings" ||
        fail "$strings has no NSAppleEventsUsageDescription"
done

[ "$failures" -eq 0 ]
