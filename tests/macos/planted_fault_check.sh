#!/usr/bin/env bash
# planted_fault_check.sh CHECK SOURCE_ROOT FILE ORIGINAL FAULTY DIAGNOSTIC [FLAG...]
# Plants a fault in a copy of FILE (the text ORIGINAL replaced by FAULTY) and
# expects the syntax check CHECK (one of the scripts beside this one) to
# refuse the copy with DIAGNOSTIC: a check that passes everything would pass
# nothing here.
set -uo pipefail

check=$1 source_root=$2 file=$3 original=$4 faulty=$5 diagnostic=$6
shift 6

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

output=$("$check" "$source_root" "$copy" "$@" 2>&1)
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
