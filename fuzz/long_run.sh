#!/usr/bin/env bash
# The long fuzzing run that fills fuzz/corpus/: runs every target until its
# coverage has stopped growing, then minimises what it found into the corpus.
#
#   bash fuzz/long_run.sh [target ...]
#
# Targets: png ogg level scores options byte_reader glyphs samples (all when none named),
# two at a time, each under `nice -n 19`. A target stops once libFuzzer's
# `cov` and `ft` have not grown for QUIET CPU-minutes and it has had at least
# CPU CPU-minutes. CPU time of the fuzzer process is what counts, not wall
# time: on a busy machine a niced run gets little of it.
#
#   FUZZ_QUIET_MINUTES   minutes of CPU time without new coverage (default 5)
#   FUZZ_CPU_MINUTES     least CPU-minutes per target (default 15)
#   FUZZ_MAX_WALL_MINUTES  stop a target after this much wall time even when
#                        the rule is not met yet (default 0: no limit)
#   FUZZ_JOBS            targets at a time (default 2)
#
# Afterwards each target's inputs (the committed corpus and the new ones) are
# merged with -merge=1 against the seeds into fuzz/corpus/<target>/, keeping
# only inputs that reach something the seeds and the smaller inputs do not.
# Logs: build-fuzz/long/<target>.log; findings: build-fuzz/findings/long-*.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quiet_minutes=${FUZZ_QUIET_MINUTES:-5}
cpu_minutes=${FUZZ_CPU_MINUTES:-15}
max_wall_minutes=${FUZZ_MAX_WALL_MINUTES:-0}
jobs=${FUZZ_JOBS:-2}
targets=("$@")
# The slow decoders first, so that they get the most time.
[ ${#targets[@]} -gt 0 ] || targets=(png ogg level scores options byte_reader glyphs samples)
build="$root/build-fuzz"
work="$build/long"
ticks=$(getconf CLK_TCK)

cmake -S "$root" --preset fuzz >/dev/null || exit 1  # build-fuzz/: clang, TAV_FUZZ=ON
nice -n 19 cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}" >/dev/null || exit 1

source "$root/fuzz/targets.sh"  # seeds_of, dict_of
# Our own formats compare bytes against values: value profiling helps there.
# The picture and sound decoders get their dictionaries instead.
flags_of() {
  case "$1" in
    png | ogg) dict_of "$1" ;;
    *) echo "-use_value_profile=1" ;;
  esac
}
# The same sanitizer settings as fuzz/run.sh.
run_fuzzer() {
  local t=$1
  shift
  local unwind=1
  [ "$t" = ogg ] && unwind=0
  ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=$unwind" UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0" \
    exec nice -n 19 "$build/fuzz/fuzz_$t" "$@"
}
cpu_ticks() { # user + system time of a process, in clock ticks
  [ -r "/proc/$1/stat" ] || { echo 0; return; }
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
last_status() { # "executions cov ft" of the last libFuzzer status line
  tail -n 400 "$1" 2>/dev/null | grep -E '^#[0-9]+.* cov: [0-9]+ ft: [0-9]+' | tail -1 |
    sed -E 's/^#([0-9]+).* cov: ([0-9]+) ft: ([0-9]+).*/\1 \2 \3/'
}
minutes() { awk -v t="$1" -v k="$ticks" 'BEGIN { printf "%.1f", t / k / 60 }'; }

mkdir -p "$work" "$build/findings" "$root/fuzz/corpus"
declare -A pid start_wall wall_of best_cov best_ft change_cpu cpu_of result_of
pending=("${targets[@]}")
running=()

start() {
  local t=$1
  rm -rf "${work:?}/$t"
  mkdir -p "$work/$t"
  local dirs=("$work/$t")
  [ -d "$root/fuzz/corpus/$t" ] && dirs+=("$root/fuzz/corpus/$t")
  # shellcheck disable=SC2046
  (run_fuzzer "$t" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/long-$t-" $(flags_of "$t") "${dirs[@]}" \
    $(seeds_of "$t") >"$work/$t.log" 2>&1) &
  pid[$t]=$!
  start_wall[$t]=$SECONDS
  best_cov[$t]=-1 best_ft[$t]=-1 change_cpu[$t]=0 cpu_of[$t]=0
  running+=("$t")
  echo "$(date +%T) started $t (pid ${pid[$t]})"
}
# The subshell execs nice, which execs the fuzzer: the pid is the fuzzer's.
check() { # prints nothing; sets result_of when the target is done
  local t=$1 p=${pid[$1]} status cpu cov ft
  wall_of[$t]=$((SECONDS - start_wall[$t]))
  cpu=$(cpu_ticks "$p")
  [ "$cpu" -gt 0 ] && cpu_of[$t]=$cpu
  read -r _ cov ft <<<"$(last_status "$work/$t.log")"
  if [ -n "${ft:-}" ] && { [ "$cov" -gt "${best_cov[$t]}" ] || [ "$ft" -gt "${best_ft[$t]}" ]; }; then
    best_cov[$t]=$cov best_ft[$t]=$ft change_cpu[$t]=${cpu_of[$t]}
  fi
  if ! kill -0 "$p" 2>/dev/null; then
    wait "$p"
    status=$?
    result_of[$t]="FOUND (exit $status, see $work/$t.log)"
    return
  fi
  local quiet=$((cpu_of[$t] - change_cpu[$t]))
  if [ "${cpu_of[$t]}" -ge $((cpu_minutes * 60 * ticks)) ] &&
    [ "$quiet" -ge $((quiet_minutes * 60 * ticks)) ]; then
    result_of[$t]="done: coverage quiet for $(minutes "$quiet") CPU-min"
  elif [ "$max_wall_minutes" -gt 0 ] && [ "${wall_of[$t]}" -ge $((max_wall_minutes * 60)) ]; then
    result_of[$t]="stopped at the wall limit, quiet for $(minutes "$quiet") CPU-min"
  else
    return
  fi
  kill -INT "$p" 2>/dev/null # libFuzzer prints its final statistics and exits
  wait "$p"
}
trap 'for t in "${running[@]}"; do kill -INT "${pid[$t]}" 2>/dev/null; done; exit 130' INT TERM

while [ ${#pending[@]} -gt 0 ] || [ ${#running[@]} -gt 0 ]; do
  while [ ${#running[@]} -lt "$jobs" ] && [ ${#pending[@]} -gt 0 ]; do
    start "${pending[0]}"
    pending=("${pending[@]:1}")
  done
  sleep 10
  still=()
  for t in "${running[@]}"; do
    check "$t"
    if [ -n "${result_of[$t]:-}" ]; then
      echo "$(date +%T) $t: ${result_of[$t]}; $(minutes "${cpu_of[$t]}") CPU-min," \
        "cov ${best_cov[$t]} ft ${best_ft[$t]}"
    else
      still+=("$t")
    fi
  done
  running=("${still[@]}")
done
trap - INT TERM

# Minimise: the seeds go first into the merge folder, so that only inputs
# adding to what the seeds reach are kept; then the seeds are taken out again.
printf '\n%-12s %12s %6s %7s %8s %8s %6s %9s  %s\n' target executions cov ft CPU-min \
  wall-min files size result
for t in "${targets[@]}"; do
  merged="$work/$t.merged"
  rm -rf "$merged"
  mkdir -p "$merged"
  n=0
  for dir in $(seeds_of "$t"); do
    n=$((n + 1))
    for f in "$dir"/*; do cp "$f" "$merged/seed-$n-$(basename "$f")"; done
  done
  inputs=("$work/$t")
  [ -d "$root/fuzz/corpus/$t" ] && inputs+=("$root/fuzz/corpus/$t")
  # shellcheck disable=SC2046
  (run_fuzzer "$t" -merge=1 -timeout=20 -rss_limit_mb=2048 $(flags_of "$t") \
    "$merged" "${inputs[@]}" >"$work/$t.merge.log" 2>&1)
  rm -f "$merged"/seed-*
  rm -rf "$root/fuzz/corpus/$t"
  mv "$merged" "$root/fuzz/corpus/$t"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  printf '%-12s %12s %6s %7s %8s %8s %6s %9s  %s\n' "$t" "${runs:-?}" "${best_cov[$t]}" \
    "${best_ft[$t]}" "$(minutes "${cpu_of[$t]}")" \
    "$(awk -v s="${wall_of[$t]}" 'BEGIN { printf "%.1f", s / 60 }')" \
    "$(find "$root/fuzz/corpus/$t" -type f | wc -l)" \
    "$(du -sb "$root/fuzz/corpus/$t" | cut -f1)" "${result_of[$t]}"
done
