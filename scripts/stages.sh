# Stages of a long script: a heading before each, its wall time and result kept, and a
# table of all of them at the end. Sourced by scripts/test.sh.
#
#   stage <name> <command...>          runs it now, its output as it comes
#   stage_bg <name> <command...>       starts it beside what follows, its output to a log
#   stage_wait <name>                  waits for a stage_bg, then prints its log
#   stage_ok <name>                    whether a stage passed (to skip what needs it)
#   stage_skip <name> <why>            a stage left out, in the table
#   stage_report                       the table; fails when any stage failed
#
# A failed stage does not stop the script: later stages that do not need it still run, so
# one run shows everything that fails.
#
# A stage's command may leave out what the machine truly cannot do (a capability the user
# lacks): it writes one line of why to the file $STAGE_SKIPS for each case left out, and its
# own status is 0 or 77 (ctest's is 0 when the rest passed). Such a stage is "skipped: <why>"
# in the table, never "pass". A status of 77 with no reason written is a failure, as is
# any other status but 0.

STAGE_NAMES=()
declare -A STAGE_RESULT STAGE_SECONDS STAGE_PID STAGE_START STAGE_LOG
STAGE_T0=$(date +%s)
STAGE_LOGS=${STAGE_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-stages.XXXXXX")}

stage_heading() { printf '\n==== %s\n' "$1"; }

stage_slug() { echo "$1" | tr -c 'A-Za-z0-9\n' '_'; }

# The file a stage's command writes its reasons for skipping to, emptied before it starts.
stage_skips_file() {
    local file
    file="$STAGE_LOGS/$(stage_slug "$1").skips"
    : >"$file"
    echo "$file"
}

stage_finish() {  # stage_finish <name> <status> [end time, default now]
    local name=$1 status=$2 end=${3:-$(date +%s)} why
    STAGE_SECONDS[$name]=$((end - STAGE_START[$name]))
    why=$(sort -u "$STAGE_LOGS/$(stage_slug "$name").skips" 2>/dev/null | paste -sd';' - |
        sed 's/;/; /g')
    if [ "$status" -eq 0 ] && [ -z "$why" ]; then
        STAGE_RESULT[$name]=pass
    elif { [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; } && [ -n "$why" ]; then
        STAGE_RESULT[$name]="skipped: $why"
    else
        STAGE_RESULT[$name]=FAIL
        [ "$status" -eq 77 ] && echo "stages: $name ended with 77 (skipped) but gave no reason" >&2
    fi
    printf '==== %s: %s (%s s)\n' "$name" "${STAGE_RESULT[$name]}" "${STAGE_SECONDS[$name]}"
}

stage() {
    local name=$1 status=0 skips
    shift
    STAGE_NAMES+=("$name")
    stage_heading "$name"
    STAGE_START[$name]=$(date +%s)
    skips=$(stage_skips_file "$name")
    STAGE_SKIPS=$skips "$@" || status=$?
    stage_finish "$name" "$status"
}

stage_bg() {
    local name=$1
    shift
    STAGE_NAMES+=("$name")
    STAGE_LOG[$name]="$STAGE_LOGS/$(stage_slug "$name").log"
    printf '\n==== %s (started beside the next stages, output when it ends)\n' "$name"
    STAGE_START[$name]=$(date +%s)
    # The stage's own end time, for the table: it may end long before it is waited for.
    (
        status=0
        STAGE_SKIPS=$(stage_skips_file "$name") "$@" || status=$?
        date +%s >"${STAGE_LOG[$name]}.end"
        exit $status
    ) >"${STAGE_LOG[$name]}" 2>&1 &
    STAGE_PID[$name]=$!
}

stage_wait() {
    local name=$1 status=0
    wait "${STAGE_PID[$name]}" || status=$?
    stage_heading "$name (output)"
    cat "${STAGE_LOG[$name]}"
    stage_finish "$name" "$status" "$(cat "${STAGE_LOG[$name]}.end" 2>/dev/null || date +%s)"
}

stage_ok() { [ "${STAGE_RESULT[$1]:-}" = pass ]; }

stage_skip() {
    STAGE_NAMES+=("$1")
    STAGE_RESULT[$1]="skipped: $2"
    STAGE_SECONDS[$1]=0
    printf '\n==== %s: skipped, %s\n' "$1" "$2"
}

stage_report() {
    local name failed=0 skipped=0 total=$(($(date +%s) - STAGE_T0)) result
    printf '\n%-52s %9s  %s\n' "stage" "wall (s)" "result"
    for name in "${STAGE_NAMES[@]}"; do
        printf '%-52s %9s  %s\n' "$name" "${STAGE_SECONDS[$name]}" "${STAGE_RESULT[$name]}"
        case ${STAGE_RESULT[$name]} in
            FAIL) failed=$((failed + 1)) ;;
            skipped*) skipped=$((skipped + 1)) ;;
        esac
    done
    # A run with a stage skipped fails nothing, but is not all passed either.
    result=pass
    [ $skipped -gt 0 ] && result="no failures, $skipped skipped"
    [ $failed -gt 0 ] && result="$failed FAILED"
    printf '%-52s %9s  %s\n' "all (wall clock)" "$total" "$result"
    [ $failed -eq 0 ]
}
