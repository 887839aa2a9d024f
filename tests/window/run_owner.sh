# Which run owns a folder that test runs make side by side in a shared place (each sound
# server's folder, each Wine prefix), so that a run can remove what a cut-short run left and
# never what a live one is using; and a lock for a test that cannot share the machine with a
# second run of itself. Sourced by the sound server and test, tests/windows/run.sh and the
# Debian package's test.
#
#   owner_mark <folder>   records this script's process as the folder's owner
#   owner_gone <folder>   status 0 only when that owner has provably ended
#   run_alone <lock name> <minutes> "$0" "$@"    the script again, alone (below)
#
# A process id alone proves nothing: the number may have been given to another process
# since; `kill -0` fails for a live process of another user; and a run in a process namespace
# of its own (a container sharing /tmp) records a number that means another process, or
# none, here. So the record holds the boot, the process namespace, the id and the start time
# of the owner. It has ended when the machine has booted since, or when, in the same boot and
# namespace, no process has that id and start time. Anything else proves nothing and leaves
# the folder alone: a record of another namespace, one that cannot be read (a run between
# making its folder and writing the record), and another user's folder, unless we are root
# (/proc may hide other users' processes from an ordinary user).

owner_boot() { cat /proc/sys/kernel/random/boot_id 2>/dev/null; }
owner_ns() { readlink "/proc/$1/ns/pid" 2>/dev/null; }

# owner_start <pid>: the process's start time in clock ticks after boot; nothing when there
# is no such process. The name in the stat line may hold spaces and brackets: the fields are
# counted after its last ')'.
owner_start() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    # shellcheck disable=SC2086
    set -- ${stat##*) }
    echo "${20}"
}

owner_mark() {
    printf '%s %s %s %s\n' "$(owner_boot)" "$(owner_ns $$)" $$ "$(owner_start $$)" \
        >"$1/owner.new" && mv "$1/owner.new" "$1/owner"
}

owner_gone() {
    local boot ns pid start
    [ "$(id -u)" -eq 0 ] || [ "$(stat -c %u "$1" 2>/dev/null)" = "$(id -u)" ] || return 1
    read -r boot ns pid start <"$1/owner" 2>/dev/null || return 1
    [ -n "$start" ] || return 1
    [ "$boot" = "$(owner_boot)" ] || return 0
    # Our /proc must show our own namespace (a namespace's own /proc, not the host's).
    [ "$ns" = "$(owner_ns self)" ] && [ "$(owner_ns $$)" = "$ns" ] || return 1
    [ "$(owner_start "$pid")" != "$start" ]
}

# run_alone <lock name> <minutes> "$0" "$@": first thing in a script that must not run beside
# another run of itself (one package database; a sound test, which loads every core, beside
# another's recording): the script again, under the lock /run/lock/<lock name>.lock. A second
# run waits for the first (<minutes> at most) and says so. flock(1) holds the lock on a
# descriptor that the script's own processes do not inherit: one left running by a killed run
# does not keep it.
run_alone() {
    local name=$1 minutes=$2 dir=/run/lock status=0 what
    shift 2
    if [ -n "${TAV_RUN_ALONE:-}" ]; then
        unset TAV_RUN_ALONE  # a script this one starts takes its own lock
        return 0
    fi
    what=$(basename "$1" .sh)
    [ -d "$dir" ] && [ -w "$dir" ] || dir=${TMPDIR:-/tmp}
    flock -n "$dir/$name.lock" true || echo "[$what] waiting for another run to end ($dir/$name.lock)"
    TAV_RUN_ALONE=1 flock -o -w $((minutes * 60)) -E 75 "$dir/$name.lock" bash "$@" || status=$?
    [ $status -ne 75 ] || echo "[$what] FAIL: another run held $dir/$name.lock for $minutes minutes"
    exit $status
}
