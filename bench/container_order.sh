#!/usr/bin/env bash
# Whole-process figures of headless runs over N generated pictures kept in a directory and in
# containers whose entries are in no name order (shuffled, as `tar czf` of an ext4 folder leaves
# them): tar, tar.gz, tar.xz, zip and lzh. Each run R times, medians reported.
# Usage: bench/container_order.sh [BUILD_DIR] [N] [R] [ZELV] [SWITCH...]  (ZELV: another binary
# to measure; SWITCH: given to every run, e.g. --export=out)
set -euo pipefail
build=${1:-build/release}
count=${2:-1000}
runs=${3:-3}
zelv=$(realpath "${4:-$build/src/zelv}")
switches=("${@:5}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/make_samples" --collection "$count" "$work/pics"
cd "$work/pics"
ls | shuf --random-source=<(yes) >"$work/order"
tar cf "$work/pics.tar" -T "$work/order"
gzip -1 -c "$work/pics.tar" >"$work/pics.tar.gz"
xz -1 -T4 -c "$work/pics.tar" >"$work/pics.tar.xz"
zip -q -1 "$work/pics.zip" -@ <"$work/order"
xargs -a "$work/order" jlha a "$work/pics.lzh" >/dev/null 2>&1
cd "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
  local label=$1
  shift
  local walls=()
  for ((i = 0; i < runs; i++)); do
    local start end
    rm -rf "$work/out"
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    walls+=("$(((end - start) / 1000))")
  done
  awk -v w="$(printf '%s\n' "${walls[@]}" | median)" -v n="$count" -v label="$label" \
    'BEGIN { printf "%-32s wall %10.1f ms (%.3f ms per picture)\n", label, w / 1000, w / 1000 / n }'
}

measure "$count pictures, directory" "$zelv" --display=none "${switches[@]}" pics/
for kind in tar tar.gz tar.xz zip lzh; do
  measure "$count pictures, shuffled $kind" "$zelv" --display=none "${switches[@]}" "pics.$kind"
done
