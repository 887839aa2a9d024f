#!/usr/bin/env bash
# shellcheck disable=SC2016  # the backticks in single quotes are the pages' own Markdown
# The docs check's file lists (scripts/check_docs.sh), on a small repository of its own: a
# folder's notes whose items name files of the folder, of folders nested in it, below it and
# at the top, and a page elsewhere whose item begins with a folder. With every file there the
# check passes; with one of them gone it fails and names that file, once for each list that
# names it; a name put in the wrong folder's item fails too.
#
#   check_docs_test.sh <scripts/check_docs.sh>
set -uo pipefail
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-docs-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# make_repo <folder>: the repository, every file present.
make_repo() {
    local repo=$1
    mkdir -p "$repo/scripts" "$repo/lib/sub/deep" "$repo/docs"
    cp "$check" "$repo/scripts/check_docs.sh"
    touch "$repo/lib/a.cpp" "$repo/lib/a.h" "$repo/lib/e.cpp" "$repo/lib/sub/b.cpp" \
        "$repo/lib/sub/deep/c.h" "$repo/lib/sub/deep/d.cpp" "$repo/main.cpp"
    printf '%s\n' '# lib/' '' \
        '- `a.*` — the folder'"'"'s own pair.' \
        '- `sub/` — a folder:' \
        '  - `b.cpp` — in it;' \
        '  - `deep/` — nested: `c.h` and `d.cpp`.' \
        '- `main.cpp` — at the top of the repository; `d.cpp` — below this folder.' '' \
        'Outside the list `gone.cpp` is no list'"'"'s name.' >"$repo/lib/README.md"
    printf '%s\n' '# A page' '' \
        '- `lib/` — the library: `e.cpp`.' \
        '- Not a folder'"'"'s item: `nowhere.cpp`.' >"$repo/docs/page.md"
    git -C "$repo" init -q
    git -C "$repo" add -A
}

# Each case: the files removed, or "<line> -> <line>" for a line of lib/README.md changed;
# then the faults the check must report, ";" between them ("" for a pass).
cases=(
    "|"
    "lib/e.cpp|not in lib/, which its list names: e.cpp"
    "lib/sub/b.cpp|not in lib/sub/, which its list names: b.cpp"
    "lib/sub/deep/c.h|not in lib/sub/deep/, which its list names: c.h"
    "lib/sub/deep/d.cpp|not in lib/sub/deep/, which its list names: d.cpp;not in lib/ nor at the top, which its list names: d.cpp"
    "main.cpp|not in lib/ nor at the top, which its list names: main.cpp"
    "lib/a.h lib/a.cpp|not in lib/ nor at the top, which its list names: a.*"
    '  - `b.cpp` — in it; ->   - `a.h` — in it;|not in lib/sub/, which its list names: a.h'
)
n=0
for c in "${cases[@]}"; do
    n=$((n + 1))
    change=${c%%|*} want=${c#*|}
    repo=$work/repo$n
    make_repo "$repo"
    if [[ $change == *' -> '* ]]; then
        from=${change%% -> *} to=${change#* -> }
        grep -qxF -- "$from" "$repo/lib/README.md" || { fail "no line \"$from\" to change"; continue; }
        awk -v from="$from" -v to="$to" '$0 == from { $0 = to } { print }' "$repo/lib/README.md" \
            >"$repo/changed" && mv "$repo/changed" "$repo/lib/README.md"
    else
        for f in $change; do git -C "$repo" rm -qf "$f"; done
    fi
    out=$(bash "$repo/scripts/check_docs.sh" 2>&1)
    status=$?
    what=${change:-every file there}
    if [ -z "$want" ]; then
        if [ $status -eq 0 ]; then echo "ok: $what: passes"; else fail "$what: the check fails: $out"; fi
        continue
    fi
    [ $status -ne 0 ] || { fail "$what: the check passes"; continue; }
    IFS=';' read -ra faults <<<"$want"
    said=$(grep -cE '^[^ :]+\.md:[0-9]+: ' <<<"$out")
    ok=1
    for f in "${faults[@]}"; do
        grep -qF -- ": $f" <<<"$out" || { fail "$what: the check does not say \"$f\": $out"; ok=""; }
    done
    [ "$said" -eq ${#faults[@]} ] || { fail "$what: ${#faults[@]} fault(s) wanted, $said said: $out"; ok=""; }
    [ -z "$ok" ] || echo "ok: $what: $want"
done
[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all ${#cases[@]} cases passed"
