#!/usr/bin/env bash
# Whole-process figures of headless runs over one directory of N generated pictures, each run R
# times, medians reported: the quoted pattern, the same names expanded by the shell, and /r and
# snapshots, which write a file beside each picture.
# Usage: bench/collection_run.sh [BUILD_DIR] [N] [R] [ZELV]  (ZELV: another binary to measure)
set -euo pipefail
build=${1:-build/release}
count=${2:-5000}
runs=${3:-5}
zelv=$(realpath "${4:-$build/src/zelv}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pics="$work/pictures"
"$build/tools/make_samples" --collection "$count" "$pics"
cd "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# What a run wrote beside the pictures goes before the next, so each run sees the same directory.
clean() {
  find "$pics" -type f \( -name '*.rgb' -o -name '*.png' \) -delete
  rm -rf "$work/out"
}

# label, then the command; its wall time is taken with nanosecond clocks.
measure() {
  local label=$1
  shift
  local walls=()
  for ((i = 0; i < runs; i++)); do
    clean
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    walls+=("$(((end - start) / 1000))")
  done
  clean
  awk -v w="$(printf '%s\n' "${walls[@]}" | median)" -v n="$count" -v label="$label" \
    'BEGIN { printf "%-48s wall %9.1f ms (%.3f ms per file)\n", label, w / 1000, w / 1000 / n }'
}

measure "$count pictures, quoted pattern" "$zelv" --display=none "pictures/*.*"
measure "$count pictures, names from the shell" "$zelv" --display=none pictures/*
measure "$count pictures, quoted pattern, /r" "$zelv" --display=none /r "pictures/*.*"
measure "$count pictures, names from the shell, /r" "$zelv" --display=none /r pictures/*
measure "$count pictures, snapshots beside them" "$zelv" --display=none --snapshot=pictures \
  "pictures/*.*"
measure "$count pictures, snapshots elsewhere" "$zelv" --display=none --snapshot=out \
  "pictures/*.*"
