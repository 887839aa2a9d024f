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

STAGE_NAMES=()
declare -A STAGE_RESULT STAGE_SECONDS STAGE_PID STAGE_START STAGE_LOG
STAGE_T0=$(date +%s)
STAGE_LOGS=${STAGE_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-stages.XXXXXX")}

stage_heading() { printf '\n==== %s\n' "$1"; }

stage_finish() {  # stage_finish <name> <status> [end time, default now]
    local name=$1 status=$2 end=${3:-$(date +%s)}
    STAGE_SECONDS[$name]=$((end - STAGE_START[$name]))
    if [ "$status" -eq 0 ]; then STAGE_RESULT[$name]=pass; else STAGE_RESULT[$name]=FAIL; fi
    printf '==== %s: %s (%s s)\n' "$name" "${STAGE_RESULT[$name]}" "${STAGE_SECONDS[$name]}"
}

stage() {
    local name=$1 status=0
    shift
    STAGE_NAMES+=("$name")
    stage_heading "$name"
    STAGE_START[$name]=$(date +%s)
    "$@" || status=$?
    stage_finish "$name" "$status"
}

stage_bg() {
    local name=$1
    shift
    STAGE_NAMES+=("$name")
    STAGE_LOG[$name]="$STAGE_LOGS/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_').log"
    printf '\n==== %s (started beside the next stages, output when it ends)\n' "$name"
    STAGE_START[$name]=$(date +%s)
    # The stage's own end time, for the table: it may end long before it is waited for.
    (
        status=0
        "$@" || status=$?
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
    local name failed=0 total=$(($(date +%s) - STAGE_T0))
    printf '\n%-52s %9s  %s\n' "stage" "wall (s)" "result"
    for name in "${STAGE_NAMES[@]}"; do
        printf '%-52s %9s  %s\n' "$name" "${STAGE_SECONDS[$name]}" "${STAGE_RESULT[$name]}"
        case ${STAGE_RESULT[$name]} in FAIL) failed=$((failed + 1)) ;; esac
    done
    printf '%-52s %9s  %s\n' "all (wall clock)" "$total" \
        "$([ $failed -eq 0 ] && echo pass || echo "$failed FAILED")"
    [ $failed -eq 0 ]
}
