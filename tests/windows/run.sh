#!/usr/bin/env bash
# The Windows build under Wine: the program's imports, then the real-window tests of
# tests/window/ run on tavrimo.exe through Wine, then the checks of this folder. One Wine
# prefix for the whole run, made in a temporary folder and removed at the end; a prefix left
# by a run that was cut short is removed at the next start.
#
#   bash tests/windows/run.sh <tavrimo.exe> <linux tavrimo> <Data dir> <send_close program> [dist]
#
# With a dist folder holding the zip and the installer (bash scripts/package.sh windows),
# those are tested too.
#
# The font path of the game is made real: Debian's Liberation Sans is Arial.ttf in the
# prefix's windows\Fonts, the font the Linux build finds for "Arial" through fontconfig.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=$(realpath "$1") linux=$(realpath "$2") data=$(realpath "$3") send_close=$(realpath "$4")
dist=${5:-}
log() { echo "[windows] $*"; }

# scripts/setup.sh windows installs every tool and the font: one missing is a failure.
for tool in wine wineserver Xvfb xdotool import x86_64-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null || { log "FAIL: $tool is not installed (bash scripts/setup.sh windows)"; exit 1; }
done
font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
[ -f "$font" ] || { log "FAIL: no $font (fonts-liberation)"; exit 1; }

# TAV_WINE_TESTS names window tests of tests/window/ (and sound, sound_busy), TAV_WINE_OWN_TESTS
# checks of this folder; a name that is neither, or lists that leave nothing to run, stop the run.
wine_tests=${TAV_WINE_TESTS:-startup end_to_end game keys fault_files fault_resources scale fit sound sound_busy}
own_tests=${TAV_WINE_OWN_TESTS:-screens layout kill}
selected=0
for test in $wine_tests; do
    [ "$test" = sound ] || [ "$test" = sound_busy ] || [ -f "$root/tests/window/${test}_test.sh" ] ||
        { log "FAIL: TAV_WINE_TESTS names no window test: $test"; exit 1; }
    selected=$((selected + 1))
done
for test in $own_tests; do
    [ -f "$here/${test}_test.sh" ] || { log "FAIL: TAV_WINE_OWN_TESTS names no test here: $test"; exit 1; }
    selected=$((selected + 1))
done
[ "$selected" -gt 0 ] || { log "FAIL: TAV_WINE_TESTS and TAV_WINE_OWN_TESTS select no test"; exit 1; }

failures=0
skips=0
run() {  # run <name> <command...>: one check or test script, its result counted
    local name=$1
    shift
    log "--- $name"
    "$@"
    local status=$?
    # A missing tool or file fails a test (the set-up provides them all); a test reports a
    # skip (77) only for a case the user truly cannot make (no root), and has written why to
    # $STAGE_SKIPS.
    case $status in
        0) log "ok: $name" ;;
        77) log "skipped in part: $name"; skips=$((skips + 1)) ;;
        *) log "FAIL: $name (status $status)"; failures=$((failures + 1)) ;;
    esac
}

# --- The program: a GUI program that imports Windows' own DLLs and nothing else.
imports() {
    local headers dlls unexpected
    headers=$(x86_64-w64-mingw32-objdump -p "$exe") || return 1
    dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
    log "imports: $(echo $dlls)"
    unexpected=$(grep -vxE 'kernel32\.dll|user32\.dll|gdi32\.dll|winmm\.dll|imm32\.dll|ole32\.dll|oleaut32\.dll|version\.dll|advapi32\.dll|setupapi\.dll|shell32\.dll|msvcrt\.dll|ws2_32\.dll|api-ms-win-.*\.dll' <<<"$dlls")
    grep -qx kernel32.dll <<<"$dlls" || { log "no import table read"; return 1; }
    [ -z "$unexpected" ] || { log "not a Windows system DLL: $unexpected"; return 1; }
    grep -q 'Subsystem\s*00000002' <<<"$headers" ||
        { log "not a GUI program"; return 1; }
}
run "imports only Windows system DLLs, GUI subsystem" imports

# Its resources: version information from the project's version, the manifest, room for the
# icon (the .ico's images are the bulk of the resource section).
resources() {
    local version wide narrow rsrc icon
    version=$(sed -n 's/^version=//p' "$(dirname "$exe")/package.env")
    wide=$(strings -el "$exe") narrow=$(strings -a "$exe")
    [ "$(grep -A1 -m1 -x ProductVersion <<<"$wide" | sed -n 2p)" = "$version" ] ||
        { log "no ProductVersion $version"; return 1; }
    grep -qF '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' <<<"$narrow" ||
        { log "no Windows 10 manifest"; return 1; }
    rsrc=$(x86_64-w64-mingw32-objdump -h "$exe" | awk '$2 == ".rsrc" { print $3 }')
    rsrc=$((16#${rsrc:-0}))
    icon=$(stat -c %s "$root/packaging/icons/tavrimo.ico")
    [ "$rsrc" -gt "$icon" ] || { log "resources of $rsrc bytes hold no $icon-byte icon"; return 1; }
}
run "version information, manifest and icon in the resources" resources

# --- One Wine prefix for every start of this run, in a folder of this run's own
# ($TMPDIR/tavrimo-wine-run.XXXXXX, its owner recorded by run_owner.sh). Such a folder whose
# owner has provably ended is what a cut-short run left: its prefix's processes are ended
# (through that prefix's own wineserver) and it is removed. Another live run's is left alone.
# (Older checkouts name their prefixes tavrimo-wine.<pid>.XXXXXX and remove every
# tavrimo-wine.* whose second part is no live pid: the folder's name is one such a run beside
# this one does not take for its own.)
source "$root/tests/window/run_owner.sh"
for old in "${TMPDIR:-/tmp}"/tavrimo-wine-run.*; do
    [ -d "$old" ] && owner_gone "$old" || continue
    log "removing the Wine prefix of a cut-short run: $old"
    [ -d "$old/prefix" ] && WINEPREFIX=$old/prefix wineserver -k 2>/dev/null
    rm -rf "$old"
done
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-wine-run.XXXXXX")
owner_mark "$run_dir"
export WINEPREFIX=$run_dir/prefix
cleanup() {
    wineserver -k 2>/dev/null
    rm -rf "$run_dir"
}
trap cleanup EXIT
# TW_WINEDEBUG: Wine's own debug channels for a run being looked into (none by default).
export WINEDEBUG=${TW_WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko installers: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
log "making the Wine prefix $WINEPREFIX"
started=$(date +%s)
env -u DISPLAY wine wineboot -i >/dev/null 2>&1
wineserver -w
cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/Arial.ttf"
# Wine's sound through PulseAudio alone: with no server running the game has no audio device
# and plays silently, as on a machine without sound; Wine's ALSA driver would print the ALSA
# library's complaints on the game's standard error.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
log "prefix ready in $(($(date +%s) - started)) s"
wineserver -p  # stays up between the game's starts

# --- The Linux build's real-window tests, on tavrimo.exe under Wine.
export TW_LAUNCH_WITH=wine TW_PROGRAM_NAME=tavrimo.exe TW_START_SECONDS=60 TW_END_SECONDS=20
export TW_FONT_FILE="$WINEPREFIX/drive_c/windows/Fonts/Arial.ttf"
# Wine's session remembers a start without a display; a new wineserver forgets it.
export TW_LAUNCH_RESET="$here/reset_wine.sh"
export TW_SET_DPI="$here/set_dpi.sh"  # the scale test's 200 % and 150 %
for test in $wine_tests; do
    [ "$test" = sound ] || [ "$test" = sound_busy ] && continue  # below
    run "window test $test under Wine" bash "$root/tests/window/${test}_test.sh" "$exe" "$data" "$send_close"
done

# --- What a player hears: the Linux sound test, through the game's Windows sound driver
# (DirectSound, platform/windows/machine_audio.cpp) and Wine's PulseAudio driver into the
# test's own server: every sound at its level, the placements 1.5 s apart, no gap inside any
# sound. One recording, and every check counts. The sound threads get the priority Windows
# gives them and Wine does not (sound_threads.sh). "sound" runs on a quiet machine (busy
# processes: TW_WINE_SOUND_HOGS, none unless set; the Linux run loads every core), "sound_busy"
# beside one busy process at the game's priority, as a player's other program may be: a
# sound buffer too small for a busy machine fails there. TW_WINE_SOUND_DRIVER names an SDL
# driver to use in place of the game's choice (wasapi, to compare).
#
# Wine's PulseAudio driver gives every stream three of its own periods at the server (10 ms
# each, refilled by a timer thread), whatever the program asks: 25 ms in all here, against
# the tens of ms a Windows machine's audio engine holds and refills at real-time priority.
# That stream ran dry now and then even on a quiet machine. PULSE_LATENCY_MSEC, read by the
# PulseAudio client library inside Wine, is that driver's latency: at 150 ms Wine takes 20 ms
# periods and the server holds up to 95 ms of what the game's DirectSound buffer has already
# given Wine. Only Wine needs it, so only the Wine harness sets it (TW_WINE_PULSE_LATENCY_MSEC,
# empty for Wine's own choice); the game's own buffer is the same as on Windows.
wine_pulse=()
[ -n "${TW_WINE_PULSE_LATENCY_MSEC-150}" ] &&
    wine_pulse=(env "PULSE_LATENCY_MSEC=${TW_WINE_PULSE_LATENCY_MSEC-150}")
sound_run() {  # sound_run <what> <busy processes>
    run "window test sound_server under Wine, $1" env TW_SOUND_DRIVER="${TW_WINE_SOUND_DRIVER:-}" \
        TW_LAUNCH_WITH="${wine_pulse[*]} $here/sound_threads.sh wine" TW_SOUND_HOGS="$2" \
        bash "$root/tests/window/sound_server_test.sh" "$exe" "$data" "$send_close"
}
[[ " $wine_tests " == *" sound "* ]] && sound_run "quiet machine" "${TW_WINE_SOUND_HOGS:-0}"
[[ " $wine_tests " == *" sound_busy "* ]] && sound_run "one busy process" 1

# --- Checks of the Windows build's own.
for test in $own_tests; do
    run "$test" bash "$here/${test}_test.sh" "$exe" "$linux" "$data" "$send_close"
done

# --- The packages, when there are any.
if [ -n "$dist" ]; then
    version=$(sed -n 's/^version=//p' "$(dirname "$exe")/package.env")
    run "packages" bash "$here/packages_test.sh" "$dist/tavrimo-$version-windows-x86_64.zip" \
        "$dist/tavrimo-$version-setup.exe" "$data" "$send_close"
fi

if [ "$failures" -gt 0 ]; then
    log "$failures failed"
    exit 1
fi
if [ "$skips" -gt 0 ]; then
    log "the others passed; $skips skipped in part"
    exit 77
fi
log "all passed"
