#!/usr/bin/env bash
# planted_fault_check.sh SOURCE_ROOT FILE ORIGINAL FAULTY DIAGNOSTIC [WARNING...]
# Plants a fault in a copy of FILE (the text ORIGINAL replaced by FAULTY) and
# expects the syntax check to refuse the copy with DIAGNOSTIC: a check that
# passes everything would pass nothing here.
set -uo pipefail

source_root=$1 file=$2 original=$3 faulty=$4 diagnostic=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text=$(cat "$file")
planted=${text/"$original"/"$faulty"}
if [ "$planted" = "$text" ]; then
    echo "the text to replace is no longer in $file: $original"
    exit 1
fi
copy="$work/$(basename "$file")"
printf '%s\n' "$planted" >"$copy"

output=$("$here/objcxx_syntax_check.sh" "$source_root" "$copy" "$@" 2>&1)
status=$?
case $status in
    77) echo "$output"; exit 77 ;;
    0) echo "the check accepted the planted fault: $faulty"; exit 1 ;;
esac
if ! grep -qF -- "$diagnostic" <<<"$output"; then
    echo "the check failed, but not with \"$diagnostic\":"
    echo "$output"
    exit 1
fi
