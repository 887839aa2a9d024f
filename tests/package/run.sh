#!/usr/bin/env bash
# Checks the release packages that scripts/package.sh wrote to dist/: their
# contents, the portable archive started from its own folder, the Debian
# package installed, played by an ordinary user and removed, and that a
# second build from the same commit gives the same bytes. One line per check
# group, then the overall result.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tests/package
source "$root/build-release/package.env"  # version
deb=$root/dist/tavrimo_${version}_amd64.deb
tar=$root/dist/tavrimo-$version-linux-x86_64.tar.gz
# The tests that play a package's program wait for its frames with the GCC build's test tools.
send_close=$root/build/tests/tav_send_close

# A check that leaves something out because the user truly lacks a capability (the Debian
# package's needs root) ends with 77 and has written why to $STAGE_SKIPS; the whole run then
# ends with 77 too, so the test command's table says "skipped", not "pass".
failed=()
skipped=()
run() {
    local what=$1
    shift
    "$@"
    local status=$?
    case $status in
        0) echo "PASS: $what" ;;
        77) echo "SKIP: $what"; skipped+=("$what") ;;
        *) echo "FAIL: $what"; failed+=("$what") ;;
    esac
}
run "package contents and lintian" bash "$here/contents_test.sh" "$deb" "$root"
run "portable archive" bash "$here/portable_test.sh" "$tar" "$send_close"
run "Debian package installed, played and removed" bash "$here/deb_test.sh" "$deb" "$send_close"
run "web site from its zip, at a sub-path" bash "$root/tests/web/zip_test.sh" \
    "$root/dist/tavrimo-$version-web.zip"
run "reproducible packages" bash "$here/reproducible_test.sh" "$root"

if [ ${#failed[@]} -gt 0 ]; then
    echo "package checks: ${#failed[@]} failed: ${failed[*]}"
    exit 1
fi
if [ ${#skipped[@]} -gt 0 ]; then
    echo "package checks: the others passed; skipped: ${skipped[*]}"
    exit 77
fi
echo "package checks: all passed"
