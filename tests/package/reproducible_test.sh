#!/usr/bin/env bash
# The release packages are reproducible: the last commit is cloned twice, into
# folders with different paths, and each clone runs scripts/package.sh a few
# seconds after the other; both .deb files and both archives must be
# byte-identical. When they differ, diffoscope says where.
#
#   reproducible_test.sh <source checkout>
set -uo pipefail
source_dir=$(realpath "$1")
name=reproducible_test
log() { echo "[$name] $*"; }
# Inside the checkout's own (ignored) build folders, removed at the end.
work=$(mktemp -d "$source_dir/build-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

commit=$(git -C "$source_dir" rev-parse HEAD)
log "building $commit twice"
clones=("$work/first/tavrimo" "$work/second-build/elsewhere/tavrimo-copy")
for clone in "${clones[@]}"; do
    git clone -q --no-hardlinks "$source_dir" "$clone" && git -C "$clone" checkout -q "$commit" ||
        { log "FAIL: cannot clone $source_dir"; exit 1; }
    if ! bash "$clone/scripts/package.sh" >"$clone.log" 2>&1; then
        tail -n 20 "$clone.log"
        log "FAIL: scripts/package.sh failed in $clone"
        exit 1
    fi
    sleep 3  # the second build starts at another time
done

failures=0
for file in $(cd "${clones[0]}/dist" && ls); do
    a=${clones[0]}/dist/$file
    b=${clones[1]}/dist/$file
    if cmp -s "$a" "$b"; then
        log "ok: $file is byte-identical in both builds ($(stat -c %s "$a") bytes)"
    else
        log "FAIL: $file differs between the two builds"
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$a" "$b" 2>&1 | head -n 80
        fi
        failures=$((failures + 1))
    fi
done
[ -n "$(ls "${clones[0]}/dist")" ] || { log "FAIL: no packages were built"; exit 1; }
[ "$failures" -eq 0 ] && log "all checks passed" || exit 1
