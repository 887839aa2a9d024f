#!/usr/bin/env bash
# Builds Tavrimo and runs every test: the layout and docs checks, the behaviour suite and the
# real-window tests under Xvfb (GCC), the same suite again under the address and
# undefined-behaviour sanitizers, the game and its tests built with Clang, clang-tidy, a short
# run of every fuzz target, the Windows program and the web site with the libraries they are
# built with, the release packages of all three targets with their checks, the Windows
# program's tests under Wine and the site's in Chromium, and the GCC build and its tests again
# on Debian 13. Every build treats warnings as errors; each configuration is a preset in
# CMakePresets.json. Each stage prints a heading; a table of stages, their wall time and result
# ends the run.
#
#   bash scripts/test.sh            everything (what CI runs)
#   bash scripts/test.sh --quick    the GCC build and the behaviour suite only
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
quick=0
case ${1:-} in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: bash scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
source "$root/scripts/stages.sh"

# The test command runs every test whatever the caller's environment holds. Whole families of
# settings are dropped here, so that a stray export can neither narrow the run that reports
# "pass" nor point it somewhere else; a test that needs one of them sets it itself:
#   GTEST_*            GoogleTest's own (a filter, or a shard that runs a slice of the suite)
#   SDL_*              SDL's drivers and hints (SDL_RENDER_DRIVER=software would put every window
#                      test on the software renderer and leave the accelerated one untested)
#   TAV_*, TAVRIMO_*   ours: which browser, Wine or soak tests run and how long, which browser
#                      binary, the player's scale
#   TW_*, FAULT_*      the window and fault tests' knobs
#   FUZZ_*             the long fuzzing run's; the short one here takes its time as an argument
#   CTEST_*            ctest's (CTEST_PARALLEL_LEVEL would run the window tests side by side)
#   *SAN_OPTIONS       the sanitizers' (a leak suppression or exit code of the caller's); the
#                      sanitizer stage and the fuzzing set their own
#   the desktop's scale (GDK_SCALE, GDK_DPI_SCALE, QT_*SCALE*, QT_*DPI*, ELM_SCALE): the game
#                      reads GDK_SCALE, and every window test would run at another scale
#   WAYLAND_DISPLAY, XDG_SESSION_TYPE: in a Wayland session the game prefers the compositor,
#                      and its windows would open on the caller's desktop, not the tests' Xvfb
# Kept: TAV_DEPS_CACHE and TAV_DEPS_JOBS (scripts/deps/), which say only where the shared cache
# of built libraries lives and how many jobs build it; they pick no test, and without them a
# machine that keeps its cache elsewhere would build every library again into a new one.
dropped='^(GTEST|SDL|TAV|TAVRIMO|TW|FAULT|FUZZ|CTEST)_|^[A-Z]*SAN_OPTIONS$|^QT_.*(SCALE|DPI)'
dropped+='|^(GDK_SCALE|GDK_DPI_SCALE|ELM_SCALE|WAYLAND_DISPLAY|XDG_SESSION_TYPE)$'
while read -r name; do
    case $name in TAV_DEPS_CACHE | TAV_DEPS_JOBS) continue ;; esac
    unset "$name"
done < <(compgen -e | grep -E "$dropped")

build_preset() {  # build_preset <preset> <build folder>
    cmake -S "$root" --preset "$1" >/dev/null && cmake --build "$root/$2" -j"$jobs"
}

# One set-up for every target: the Linux tools, MinGW-w64 and Wine, Emscripten and Chromium
# (the quick run needs the Linux tools only).
extras=(windows web)
[ $quick -eq 1 ] && extras=()
stage "set-up (Debian packages)" "$root/scripts/setup.sh" "${extras[@]}"
stage_ok "set-up (Debian packages)" || { stage_report; exit 1; }

if [ $quick -eq 1 ]; then
    stage "GCC build" build_preset default build
    if stage_ok "GCC build"; then
        stage "behaviour suite" ctest --test-dir "$root/build" --output-on-failure -R '^unit$'
    else
        stage_skip "behaviour suite" "no GCC build"
    fi
    stage_report
    exit
fi

# Source layout (.clang-format), and the Markdown pages' links, paths and commands; both run
# whatever the other finds.
format_checks() {
    local status=0
    bash "$root/scripts/check_format.sh" || status=1
    bash "$root/scripts/check_docs.sh" || status=1
    return $status
}
stage "format" format_checks

# GCC: the game and every test, window tests included (build/). Nothing runs beside these:
# the window tests watch timing and sound, and the sound test loads the machine itself.
stage "GCC build" build_preset default build
if stage_ok "GCC build"; then
    stage "GCC tests (behaviour, SDL, real window)" \
        ctest --test-dir "$root/build" --output-on-failure
else
    stage_skip "GCC tests (behaviour, SDL, real window)" "no GCC build"
fi

# The Windows and web libraries, built from Debian's sources once per machine into the
# dependency cache, at the lowest priority beside the stages up to the fuzzing: they take the
# time those leave idle and give it back at once.
stage_bg "Windows libraries (MinGW-w64, cached per machine)" \
    nice -n 19 bash "$root/scripts/deps/windows.sh"
stage_bg "web libraries (Emscripten, cached per machine)" nice -n 19 bash "$root/scripts/deps/web.sh"

# Debian 13: the set-up, the GCC build and every ctest test again, in a Debian 13 root kept in
# the same cache and in namespaces of its own (scripts/debian13.sh), beside the stages up to
# the packages' checks; it builds at the lowest priority, and its tests, like the machine's
# own, must not mind a busy machine. On Debian 13 itself the stages above are that release's run already.
debian13="Debian 13 (cached root): GCC build and tests"
if [ "$(. /etc/os-release && echo "${VERSION_ID:-}")" != 13 ]; then
    stage_bg "$debian13" bash "$root/scripts/debian13.sh"
fi

# GCC with the sanitizers: the behaviour suite and the soak (build-asan/).
stage "sanitizer build" build_preset asan build-asan
if stage_ok "sanitizer build"; then
    stage "sanitizer tests (behaviour, soak)" env ASAN_OPTIONS=detect_leaks=1 \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$root/build-asan" --output-on-failure -L sanitize
else
    stage_skip "sanitizer tests (behaviour, soak)" "no sanitizer build"
fi

# Clang: the game and every test built, the in-process tests run (build-clang/). The
# window tests drive the program from outside and ran on the GCC build above.
stage "Clang build" build_preset clang build-clang
if stage_ok "Clang build"; then
    stage "Clang tests (in-process)" \
        ctest --test-dir "$root/build-clang" --output-on-failure -LE window
    # clang-tidy (.clang-tidy) over the sources of build-clang/.
    stage "clang-tidy" bash "$root/scripts/check_tidy.sh"
else
    stage_skip "Clang tests (in-process)" "no Clang build"
    stage_skip "clang-tidy" "no Clang build"
fi

# A short run of every fuzz target (clang, libFuzzer), about ten seconds each.
stage "fuzzing, 10 s a target" bash "$root/fuzz/run.sh" 10

stage_wait "Windows libraries (MinGW-w64, cached per machine)"
stage_wait "web libraries (Emscripten, cached per machine)"

# Windows: tavrimo.exe (build-windows/). Web: the site (build-web/site/).
if stage_ok "Windows libraries (MinGW-w64, cached per machine)"; then
    stage "Windows build" bash "$root/scripts/build_windows.sh"
else
    stage_skip "Windows build" "no Windows libraries"
fi
if stage_ok "web libraries (Emscripten, cached per machine)"; then
    stage "web build" bash "$root/scripts/web.sh"
else
    stage_skip "web build" "no libraries for the browser"
fi

# The release packages of every target: built, checked, installed and removed, rebuilt for
# reproducibility.
if stage_ok "Windows build" && stage_ok "web build"; then
    stage "release packages" bash "$root/scripts/package.sh"
else
    stage_skip "release packages" "no Windows or no web build"
fi
if stage_ok "release packages" && stage_ok "GCC build"; then
    stage "package checks" bash "$root/tests/package/run.sh"
else
    stage_skip "package checks" "no packages or no GCC build"
fi

# The Debian 13 stage ends before the Wine and browser tests begin: those listen to the game's
# sound under a load of their own making, and another run's window tests beside them would
# add to it.
if [ -n "${STAGE_PID[$debian13]:-}" ]; then stage_wait "$debian13"; fi

# The real-window tests run on tavrimo.exe under Wine (tests/windows/), its zip and installer
# among them, and the browser tests against the site; both compare screens with the GCC build's.
if stage_ok "release packages" && stage_ok "GCC build"; then
    stage "Windows tests under Wine" bash "$root/tests/windows/run.sh" \
        "$root/build-windows/tavrimo.exe" "$root/build/tavrimo" "$root/Data" \
        "$root/build/tests/tav_send_close" "$root/dist"
else
    stage_skip "Windows tests under Wine" "no Windows packages or no GCC build"
fi
if stage_ok "web build" && stage_ok "GCC build"; then
    stage "web browser tests (Chromium)" bash "$root/tests/web/run.sh"
else
    stage_skip "web browser tests (Chromium)" "no web build or no GCC build"
fi

stage_report
