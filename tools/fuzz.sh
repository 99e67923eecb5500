#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ and prints, for each, its runs, time, coverage and
# findings.
#
#   tools/fuzz.sh [-t SECONDS] [-r RUNS] [-j JOBS] [-B BUILD] [TARGET...]
#
# TARGET is a surface name (console, xboard, fen, ...; default: every fuzz/*_fuzz.cpp).
# -t: time per target (default 60 s); -r: runs per target (with -t, whichever comes
# first ends the target). -j: build jobs. -B: the clang build folder (default
# build-fuzz, configured and built when missing). Targets run one after
# another at nice 10. New inputs go to BUILD/corpus/<target>/ (the stored corpus
# fuzz/corpus/<target>/ is read, never written), findings to BUILD/findings/, the whole
# output to BUILD/logs/<target>.log. A finding replays alone with
#   BUILD/<target>_fuzz BUILD/findings/<target>-crash-...
# Exit status 1 when any target had a finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
time_limit=(-max_total_time=60)
run_limit=()
time_given=0
jobs=2
while getopts "t:r:j:B:h" opt; do
  case $opt in
    t) time_limit=(-max_total_time="$OPTARG"); time_given=1 ;;
    r) run_limit=(-runs="$OPTARG") ;;
    j) jobs="$OPTARG" ;;
    B) build="$(realpath -m "$OPTARG")" ;;
    *) sed -n '2,15p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
# Runs alone mean no time limit.
[ ${#run_limit[@]} -gt 0 ] && [ "$time_given" = 0 ] && time_limit=()
limit=("${time_limit[@]}" "${run_limit[@]}")

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n%_fuzz}")
  done
fi

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: sudo apt-get install clang libclang-rt-14-dev" >&2
  exit 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ nice -n 10 cmake -S "$root" -B "$build" -DOVRA_FUZZ=ON >/dev/null
fi
nice -n 10 cmake --build "$build" -j"$jobs" --target $(printf '%s_fuzz ' "${targets[@]}") >/dev/null

mkdir -p "$build/findings" "$build/logs"
status=0
printf '%-10s %12s %8s %8s %8s %9s\n' target runs seconds cov ft findings
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  seeds=()
  [ -d "$root/fuzz/corpus/$t" ] && seeds=("$root/fuzz/corpus/$t")
  dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  before=$(find "$build/findings" -name "$t-*" | wc -l)
  log="$build/logs/$t.log"
  start=$(date +%s)
  nice -n 10 "$build/fuzz/${t}_fuzz" "${limit[@]}" "${dict[@]}" -timeout=30 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "${seeds[@]}" >"$log" 2>&1 || true
  seconds=$(($(date +%s) - start))
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  after=$(find "$build/findings" -name "$t-*" | wc -l)
  found=$((after - before))
  printf '%-10s %12s %8s %8s %8s %9s\n' "$t" "${runs:-?}" "$seconds" "${cov:-?}" "${ft:-?}" "$found"
  if [ "$found" -gt 0 ]; then
    status=1
    find "$build/findings" -name "$t-*" -newermt "@$start" | sed 's/^/  finding: /'
    grep -m3 -E 'ERROR|runtime error|SUMMARY' "$log" | sed 's/^/  /' || true
  fi
done
exit $status
