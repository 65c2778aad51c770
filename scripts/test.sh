#!/usr/bin/env bash
# Sets up, builds and runs every test: the fuzzers for a minute, the manual page, the tests in
# release and under AddressSanitizer + UndefinedBehaviorSanitizer with warnings as errors,
# clang-tidy, and the Debian package. The quick loop while developing is scripts/check.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# What the tests use beyond building and running.
bash scripts/apt-install.sh \
  clang clang-format clang-tidy libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev \
  libpng-dev zlib1g-dev \
  xvfb xdotool x11-utils imagemagick tmux optipng locales time \
  dpkg-dev file groff-base man-db util-linux bsdutils git

jobs=$(nproc)

echo "== format"
# Tracked and new sources, without those deleted in the working tree.
git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' |
  while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done | sort -u |
  xargs clang-format --dry-run --Werror

# The fuzzers, for a bounded time on every run: inputs that once failed first, then new ones. The
# whole run goes through files and the viewing loop; the others take the untrusted bytes in memory.
echo "== fuzz"
fuzz=build/fuzz
whole_run=zelv_fuzz
in_memory=(dump_fuzz run_length_fuzz render_fuzz)
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELV_FUZZ=ON -DZELV_TESTS=OFF -DZELV_WERROR=ON >/dev/null
cmake --build "$fuzz" -j "$jobs" --target "$whole_run" "${in_memory[@]}" make_seeds
"$fuzz/fuzz/make_seeds" "$fuzz/seeds" >/dev/null
"$fuzz/fuzz/make_seeds" --memory "$fuzz/memory-seeds" >/dev/null
mkdir -p "$fuzz/artifacts"
if compgen -G "fuzz/regressions/*" >/dev/null; then
  "$fuzz/fuzz/$whole_run" fuzz/regressions/* 2>"$fuzz/regressions.log" ||
    { tail -n 60 "$fuzz/regressions.log"; exit 1; }
fi
# NAME SECONDS SEEDS: one target for its share of the minute, its corpus kept between runs.
run_fuzzer() {
  mkdir -p "$fuzz/corpus-$1"
  "$fuzz/fuzz/$1" -max_len=66000 -max_total_time="$2" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$fuzz/artifacts/$1-" "$fuzz/corpus-$1" "$3" 2>"$fuzz/$1.log" ||
    { tail -n 60 "$fuzz/$1.log"; exit 1; }
  echo "$1: $(grep -E '^#[0-9]+.*DONE' "$fuzz/$1.log" | grep -oE 'cov: [0-9]+')," \
    "$(grep -oE 'average_exec_per_sec: +[0-9]+' "$fuzz/$1.log" | tr -s ' ') inputs a second"
}
run_fuzzer "$whole_run" 24 "$fuzz/seeds"
for target in "${in_memory[@]}"; do run_fuzzer "$target" 12 "$fuzz/memory-seeds"; done

echo "== manual page"
warnings=$(groff -man -Tutf8 -ww -z docs/zelv.1 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" -G Ninja -DZELV_TESTS=ON -DZELV_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "== clang-tidy"
run-clang-tidy-14 -p build/release -j "$jobs" -quiet '/src/' >build/clang-tidy.log 2>&1 ||
  { grep -E 'warning:|error:' -A3 build/clang-tidy.log | head -n 80; exit 1; }

echo "== package"
bash scripts/check-package.sh build/release
