#!/usr/bin/env bash
# Builds and tests Tavrimo on Debian 13 from a Debian 12 machine: a minimal Debian 13 root,
# made once per machine with debootstrap from the machine's own Debian archive and with
# everything `bash scripts/setup.sh` installs, kept in the dependency cache; then, in a copy
# of the checkout inside it, the set-up (nothing left to install, no network), the GCC build
# and every ctest test, the real-window ones included.
#
#   bash scripts/debian13.sh               the stage (what scripts/test.sh runs)
#   bash scripts/debian13.sh --root        only the root: built when missing, its path printed
#   bash scripts/debian13.sh -- CMD...     CMD in the root instead, from the copy of the checkout
#                                           (/src), e.g. `-- bash` for a shell there
#   bash scripts/debian13.sh --keep ...    the run's folder kept in kept/ beside the root, not
#                                           removed (its copy of the checkout, build/, /tmp)
#
# The root is $TAV_DEPS_CACHE/debian13/root-KEY/, KEY covering scripts/setup.sh and the way the
# root is built (build_root below), so a change to the package list builds a new one beside
# the old (delete old ones by hand). It is built under another name and renamed when complete,
# one build at a time per machine; a build cut short leaves only that other name, removed by
# the next build.
#
# A run never writes to the root. Each has a folder of its own, runs/run.XXXXXX/ beside it,
# holding the copy of the checkout (its build/ too), /tmp (on the cache's disk: the fault
# tests' `chattr +i` needs one that supports it, which tmpfs and overlayfs do not) and the
# upper layer of an overlay over the root. It runs in namespaces of its own (mounts,
# processes, network with only a loopback, IPC, host name): every mount is made inside and
# goes with the namespace, and nothing it starts can reach the machine's other runs or be
# reached by them. A run holds a lock on its folder while it lives; the next run removes
# any folder whose lock nobody holds (one left by a run cut short) and no other.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

suite=trixie
TAV_DEPS_CACHE=${TAV_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrimo-deps}
base=$TAV_DEPS_CACHE/debian13
path_inside=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

say() { echo "debian13: $*" >&2; }

# Building a root, mounting and chroot need root; the cache stays the caller's.
if [ "$(id -u)" -ne 0 ]; then
    exec sudo TAV_DEPS_CACHE="$TAV_DEPS_CACHE" STAGE_SKIPS="${STAGE_SKIPS:-}" \
        bash "${BASH_SOURCE[0]}" "$@"
fi

# The machine's own Debian archive and its security archive, from its apt sources (deb822
# .sources files or one-line sources.list entries): "main URI" and "security URI" lines.
archives() {
    local files=() f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        function emit(uri, suites,   kind) {
            kind = suites ~ /-security/ ? "security" : "main"
            if (!(kind in seen)) { seen[kind] = 1; print kind, uri }
        }
        function flush() {
            if (types ~ /(^| )deb( |$)/ && uris != "") emit(uris, suites)
            types = ""; uris = ""; suites = ""
        }
        FNR == 1 { flush() }
        FILENAME !~ /\.sources$/ {
            if ($1 == "deb") {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                emit($i, $(i + 1))
            }
            next
        }
        /^[ \t]*$/ { flush(); next }
        /^Types:/  { sub(/^Types:[ \t]*/, ""); types = $0 }
        /^URIs:/   { sub(/^URIs:[ \t]*/, ""); split($0, u, /[ \t]+/); uris = u[1] }
        /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
        END        { flush() }
    ' "${files[@]}"
}

# Mounts what a program in the tree at $1 needs: /proc of the namespace's own processes, /sys
# read only, a /dev of its own (the host's harmless devices, a private pty instance and /dev/shm).
# Run inside a fresh mount and process namespace, where `unshare --mount` has made every mount
# private (its default), so that none of these is seen outside.
mount_system() {
    local m=$1 n
    mount -t proc proc "$m/proc"
    mount -t sysfs -o ro sysfs "$m/sys"
    mount -t tmpfs -o mode=0755,size=1m tmpfs "$m/dev"
    for n in null zero full random urandom tty; do
        : >"$m/dev/$n"
        mount --bind "/dev/$n" "$m/dev/$n"
    done
    mkdir "$m/dev/pts" "$m/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$m/dev/pts"
    ln -s pts/ptmx "$m/dev/ptmx"
    mount -t tmpfs -o mode=1777 tmpfs "$m/dev/shm"
    ln -s /proc/self/fd "$m/dev/fd"
    ln -s /proc/self/fd/0 "$m/dev/stdin"
    ln -s /proc/self/fd/1 "$m/dev/stdout"
    ln -s /proc/self/fd/2 "$m/dev/stderr"
}

# The root, built at $1 (a new folder) with the machine's network: debootstrap's minimal
# system (its own mounts in a namespace of their own, so a build cut short leaves none), the
# archive's updates and security fixes, a host name that resolves, and every package the
# set-up script $2 (scripts/setup.sh as the key saw it) installs, run there. The downloaded
# packages are dropped. Its caller tests its status, so each step checks its own.
build_root() {
    local dir=$1 setup=$2 main security
    main=$(archives | sed -n 's/^main //p')
    security=$(archives | sed -n 's/^security //p')
    [ -n "$main" ] || { say "no Debian archive in the machine's apt sources"; return 1; }
    say "debootstrap --variant=minbase $suite from $main"
    unshare --mount --fork \
        debootstrap --variant=minbase "$suite" "$dir" "$main" || return 1
    rm -f "$dir/etc/apt/sources.list"
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' \
            "$main" "$suite" "$suite"
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        if [ -n "$security" ]; then
            printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' \
                "$security" "$suite"
            printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        fi
    } >"$dir/etc/apt/sources.list.d/debian.sources" || return 1
    echo tavrimo-debian13 >"$dir/etc/hostname" || return 1
    printf '127.0.0.1\tlocalhost\n127.0.1.1\ttavrimo-debian13\n::1\tlocalhost ip6-localhost\n' \
        >"$dir/etc/hosts" || return 1
    cp "$setup" "$dir/tmp/setup.sh" || return 1
    unshare --mount --pid --fork --kill-child bash -c "set -e; $(declare -f mount_system)"'
        mount_system "$1"
        exec chroot "$1" /usr/bin/env -i HOME=/root PATH="$2" DEBIAN_FRONTEND=noninteractive \
            bash -c "apt-get update -q && apt-get upgrade -y -q && bash /tmp/setup.sh &&
                     apt-get clean"' - "$dir" "$path_inside" || return 1
    rm -f "$dir/tmp/setup.sh"
    rm -rf "$dir/var/lib/apt/lists/"*
}

# The key of a root built with the set-up script $1.
root_key() {
    { cat "$1"; declare -f build_root mount_system; echo "$suite"; } | sha256sum | cut -c1-16
}

# The complete root's path, built first when missing; one caller at a time per machine, so a
# second one waits for the first one's build and then finds it done.
ensure_root() {
    mkdir -p "$base"
    (
        flock 9
        # Left by a build cut short: only a caller holding the lock makes one.
        rm -rf "$base"/.build-*
        local setup=$base/.build-setup.sh tmp dir started=$SECONDS
        # The key and the build read one copy of the set-up: an edit meanwhile is the next key's.
        cp "$root/scripts/setup.sh" "$setup"
        dir=$base/root-$(root_key "$setup")
        if [ ! -d "$dir" ]; then
            tmp=$(mktemp -d "$base/.build-XXXXXX")
            chmod 0755 "$tmp"  # apt's download user reads the root's cache folder through it
            say "building the root $dir (its log: $dir.log)"
            if ! build_root "$tmp" "$setup" >"$tmp.log" 2>&1; then
                tail -n 40 "$tmp.log"
                say "the root's build failed; its log: $tmp.log"
                exit 1
            fi
            mv -T "$tmp" "$dir"
            mv "$tmp.log" "$dir.log"
            say "root built in $((SECONDS - started)) s"
        fi
        rm -f "$setup"
        echo "$dir" >&3
    ) 9>"$base/.lock" 3>&1 >&2
}

# Removes a run's folder, clearing any immutable flag a test cut short left there first.
remove_run() {
    rm -rf "$1" 2>/dev/null && return 0
    chattr -R -i "$1" 2>/dev/null || true
    rm -rf "$1"
}

# Inside the new namespaces: the overlay over the root, the system mounts, the run's /tmp and
# checkout, the loopback; then the command in the chroot.
inside() {
    local run=$1 lower=$2
    shift 2
    local m=$run/merged
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$run/upper,workdir=$run/work" "$m"
    mount_system "$m"
    mount --bind "$run/tmp" "$m/tmp"
    mkdir -p "$m/src"
    mount --bind "$run/src" "$m/src"
    ip link set lo up
    cd /
    exec chroot "$m" /usr/bin/env -i HOME=/root PATH="$path_inside" \
        STAGE_SKIPS=/tmp/stage.skips bash -c 'cd /src || exit; "$@"; exit $?' - "$@"
}

if [ "${1:-}" = --inside ]; then
    shift
    inside "$@"
fi

# unshare makes the new namespace's mounts private from / down, which only a mount point can be.
if ! mountpoint -q /; then
    say "/ is not a mount point (a chroot?): bind-mount that root onto itself first"
    exit 1
fi

keep=0
if [ "${1:-}" = --keep ]; then keep=1; shift; fi
case ${1:-} in
    --root) ensure_root; exit ;;
    --) shift; [ $# -gt 0 ] || { echo "usage: bash scripts/debian13.sh -- CMD..." >&2; exit 2; }
        command=("$@") ;;
    "") command=(bash -c '
        set -e
        step() { echo "==== Debian 13: $1"; SECONDS=0; }
        done_step() { echo "==== Debian 13: $1 done ($SECONDS s)"; }
        step set-up; bash scripts/setup.sh; done_step set-up
        step "GCC build"
        cmake --preset default >/dev/null && nice -n 19 cmake --build build -j"$(nproc)"
        done_step "GCC build"
        step "ctest (behaviour, SDL, real window)"
        ctest --test-dir build --output-on-failure
        done_step ctest') ;;
    *) echo "usage: bash scripts/debian13.sh [--root | [--keep] [-- CMD...]]" >&2; exit 2 ;;
esac

# Where the machine cannot make namespaces (a container without CAP_SYS_ADMIN), there is no
# Debian 13 run; anywhere else a failure to make them is a failure.
if ! unshare --mount --pid --net --ipc --uts --fork true 2>/dev/null; then
    caps=$(sed -n 's/^CapEff:[[:space:]]*//p' /proc/self/status)
    if (( ((16#$caps) >> 21 & 1) == 0 )); then  # bit 21: CAP_SYS_ADMIN
        echo "Debian 13: no CAP_SYS_ADMIN to make namespaces" >>"${STAGE_SKIPS:-/dev/null}"
        exit 77
    fi
    say "cannot make the run's namespaces"
    exit 1
fi

lower=$(nice -n 19 bash "${BASH_SOURCE[0]}" --root)

runs=$base/runs
mkdir -p "$runs"
exec 8>"$base/runs.lock"
flock 8
for old in "$runs"/run.*; do
    [ -d "$old" ] || continue
    if flock -n "$old/lock" true 2>/dev/null; then
        say "removing $old, left by a run cut short"
        remove_run "$old"
    fi
done
run=$(mktemp -d "$runs/run.XXXXXX")
exec 7>"$run/lock"
flock -n 7
exec 8>&-

child=
cleanup() {
    # unshare ignores SIGTERM while its child runs; killed, it takes the whole namespace along.
    if [ -n "$child" ]; then kill -KILL "$child" 2>/dev/null; wait "$child" 2>/dev/null || true; fi
    if [ $keep -eq 1 ]; then
        mkdir -p "$base/kept"
        mv "$run" "$base/kept/" && say "kept $base/kept/${run##*/} (remove it by hand)"
    else
        remove_run "$run"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mkdir "$run/upper" "$run/work" "$run/merged" "$run/tmp" "$run/src"
chmod 1777 "$run/tmp"
# The checkout as git sees it: tracked files and new ones not ignored, none of its build folders.
git -c safe.directory="$root" -C "$root" ls-files -z -co --exclude-standard |
    (cd "$root" && while IFS= read -r -d '' f; do
        if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
    done) |
    tar -C "$root" --null -T - -cf - | tar -C "$run/src" -xf -

# Started beside the script, so that its traps run at once; its standard input is kept (a
# script's background command would read /dev/null), for `-- bash`.
status=0
unshare --mount --pid --net --ipc --uts --fork --kill-child \
    bash "${BASH_SOURCE[0]}" --inside "$run" "$lower" "${command[@]}" <&0 &
child=$!
wait "$child" || status=$?
child=
if [ -s "$run/tmp/stage.skips" ] && [ -n "${STAGE_SKIPS:-}" ]; then
    sed 's/^/Debian 13: /' "$run/tmp/stage.skips" >>"$STAGE_SKIPS"
fi
if [ $status -ne 0 ] && [ $keep -eq 0 ] && [ $# -eq 0 ]; then
    say "failed; the folders the tests kept go with the run's: bash scripts/debian13.sh --keep keeps them"
fi
exit $status
