#!/usr/bin/env bash
# Each man page names every option of the program's --help in its synopsis and describes it
# among its options, and renders without a complaint from man.
set -euo pipefail
draw=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
options=$("$draw" --help | grep -oE '^ +(-h,)?--[a-z-]+' | sed -E 's/ *(-h,)?//' | sort -u)
[[ $(wc -l <<<"$options") -gt 30 ]] || fail "--help lists too few options: $options"
for page in "$@"; do
    # The sections by their place: the synopsis second, the options fourth, in either language.
    sections=$(sed 's/\\-/-/g' "$page" | awk '/^\.SH/ { n++ } { print n "\t" $0 }')
    synopsis=$(awk -F'\t' '$1 == 2' <<<"$sections")
    described=$(awk -F'\t' '$1 == 4' <<<"$sections")
    for option in $options; do
        grep -qE -- "$option([^a-z-]|$)" <<<"$synopsis" || fail "$page: $option is not in the synopsis"
        grep -qE -- "$option([^a-z-]|$)" <<<"$described" || fail "$page: $option is not described"
    done
    warnings=$(LANG=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "$page: man warns: $warnings"
done
echo "man pages: $(wc -l <<<"$options") options in the synopsis and described, in $# pages"
