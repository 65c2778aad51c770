#!/usr/bin/env bash
# Sets up, builds and runs every test: the fuzzer for a minute, the manual page, the tests in
# release and under AddressSanitizer + UndefinedBehaviorSanitizer, and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# What the tests use beyond building and running.
bash scripts/apt-install.sh \
  clang clang-format libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev \
  libpng-dev zlib1g-dev \
  xvfb xdotool x11-utils imagemagick tmux optipng locales time \
  dpkg-dev file groff-base man-db util-linux bsdutils git \
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin zsh bash-completion lintian python3

jobs=$(nproc)

echo "== format"
# Tracked and new sources, without those deleted in the working tree.
git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' |
  while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done | sort -u |
  xargs clang-format --dry-run --Werror

# The fuzzer, for a bounded time on every run: inputs that once failed first, then new ones.
echo "== fuzz"
fuzz=build/fuzz
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELV_FUZZ=ON -DZELV_TESTS=OFF >/dev/null
cmake --build "$fuzz" -j "$jobs" --target zelv_fuzz make_seeds
"$fuzz/fuzz/make_seeds" "$fuzz/seeds" >/dev/null
mkdir -p "$fuzz/corpus" "$fuzz/artifacts"
if compgen -G "fuzz/regressions/*" >/dev/null; then
  "$fuzz/fuzz/zelv_fuzz" fuzz/regressions/* 2>"$fuzz/regressions.log" ||
    { tail -n 60 "$fuzz/regressions.log"; exit 1; }
fi
"$fuzz/fuzz/zelv_fuzz" -max_len=66000 -max_total_time=60 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$fuzz/artifacts/" "$fuzz/corpus" "$fuzz/seeds" 2>"$fuzz/fuzz.log" ||
  { tail -n 60 "$fuzz/fuzz.log"; exit 1; }
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$fuzz/fuzz.log"

echo "== manual page"
warnings=$(groff -man -Tutf8 -ww -z docs/zelv.1 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" -G Ninja -DZELV_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"
done

echo "== package"
bash scripts/check-package.sh build/release
