#!/usr/bin/env bash
# Whole-process figures of headless runs: a generated collection of N pictures (the four kinds,
# photographs and flat drawings) with and without snapshots, each run R times, medians reported;
# and one file from process start to exit.
# Usage: bench/whole_run.sh [BUILD_DIR] [N] [R]
set -euo pipefail
build=${1:-build/release}
count=${2:-1000}
runs=${3:-5}
zelv="$build/src/zelv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/make_samples" --collection "$count" "$work/pictures"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# label, files in the run, then the command (its wall time is taken with nanosecond clocks).
measure() {
  local label=$1 files=$2
  shift 2
  local walls=() cpus=() rss=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    read -r user sys peak <"$work/time"
    walls+=("$(((end - start) / 1000))")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print (u + s) * 1e6 }')")
    rss+=("$peak")
  done
  awk -v w="$(printf '%s\n' "${walls[@]}" | median)" -v c="$(printf '%s\n' "${cpus[@]}" | median)" \
      -v p="$(printf '%s\n' "${rss[@]}" | median)" -v n="$files" -v label="$label" 'BEGIN {
    printf "%s\n  wall %.1f ms (%.3f ms per file), CPU %.1f ms (%.3f ms per file), peak RSS %.1f MB\n",
           label, w / 1000, w / 1000 / n, c / 1000, c / 1000 / n, p / 1024 }'
}

measure "$count pictures, snapshots, default worker threads" "$count" \
  "$zelv" --display=none --snapshot="$work/out" "$work/pictures/"
measure "$count pictures, snapshots, all on one core" "$count" \
  taskset -c 0 "$zelv" --display=none --snapshot="$work/out" "$work/pictures/"
measure "$count pictures, no snapshots" "$count" "$zelv" --display=none "$work/pictures/"
# One file: many runs in a row, so that the timing wrapper's own start-up does not count.
one_file() {  # label, then the zelv arguments
  local label=$1
  shift
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < 50; i++)); do "$zelv" --display=none "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v t="$(((end - start) / 50000))" -v label="$label" \
    'BEGIN { printf "%s\n  wall %.2f ms per run (mean of 50)\n", label, t / 1000 }'
}
one_file "one SCREEN 8 photograph, process start to exit" "$work/pictures/P00002.SC8"
one_file "one SCREEN 8 photograph with its snapshot" --snapshot="$work/out" \
  "$work/pictures/P00002.SC8"
