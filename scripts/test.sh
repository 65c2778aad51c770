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
  dpkg-dev file groff-base man-db util-linux bsdutils git \
  mtools zip 7zip jlha-utils lhasa \
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin zsh bash-completion lintian python3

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
readers=(containers_fat_fuzz containers_archive_fuzz)
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELV_FUZZ=ON -DZELV_TESTS=OFF -DZELV_WERROR=ON >/dev/null
cmake --build "$fuzz" -j "$jobs" --target "$whole_run" "${in_memory[@]}" "${readers[@]}" \
  make_seeds
"$fuzz/fuzz/make_seeds" "$fuzz/seeds" >/dev/null
"$fuzz/fuzz/make_seeds" --memory "$fuzz/memory-seeds" >/dev/null
mkdir -p "$fuzz/artifacts"
# Disk images and archives as the tools write them: the start of a 720 KB image (boot sector,
# FATs, root directory, the first file) and each archive format of a few pictures.
make_container_seeds() {
  local work="$fuzz/container-work"
  rm -rf "$work" "$fuzz/seeds-containers_fat_fuzz" "$fuzz/seeds-containers_archive_fuzz"
  mkdir -p "$work" "$fuzz/seeds-containers_fat_fuzz" "$fuzz/seeds-containers_archive_fuzz"
  head -c 3000 "$fuzz/seeds/$(ls "$fuzz/seeds" | head -n 1)" >"$work/A.SC5"
  printf 'PALETTE' >"$work/A.PL5"
  (
    cd "$work" && export MTOOLS_SKIP_CHECK=1
    mformat -C -f 720 -i disk.dsk :: && mmd -i disk.dsk ::SUB && mcopy -i disk.dsk A.SC5 :: &&
      mcopy -i disk.dsk A.PL5 ::SUB && head -c 12000 disk.dsk >fat.seed
    zip -q a.zip A.SC5 A.PL5 && lha aq a.lzh A.SC5 A.PL5 && 7zz a -bd a.7z A.SC5 &&
      tar czf a.tgz A.SC5 A.PL5 && tar cf a.tar A.SC5 && gzip -c disk.dsk >a.dsk.gz
  ) >/dev/null 2>&1
  cp "$work/fat.seed" "$fuzz/seeds-containers_fat_fuzz/"
  # The same disk with its sector count in the 32-bit field, and with one sector a cluster: the
  # parameter block's claims within a few mutations of a lie.
  local seeds="$fuzz/seeds-containers_fat_fuzz"
  { head -c 19 "$work/fat.seed"; printf '\0\0'; head -c 32 "$work/fat.seed" | tail -c 11
    printf '\xa0\x05\0\0'; tail -c +37 "$work/fat.seed"; } >"$seeds/fat-32-bit-count.seed"
  { head -c 13 "$work/fat.seed"; printf '\1'; tail -c +15 "$work/fat.seed"; } \
    >"$seeds/fat-sector-clusters.seed"
  cp "$work"/a.* "$fuzz/seeds-containers_archive_fuzz/"
}
make_container_seeds
# A forged 7z's counts make libarchive calloc gigabytes it never touches (the program says the
# archive is damaged, a few MB resident): what is held is the resident memory, and a single
# allocation only beyond any libarchive asks for.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=65536)
# TARGET DIRECTORY: the files in it, each once; a directory among them would be fuzzed for ever.
run_regressions() {
  local inputs=()
  for input in "$2"/*; do if [ -f "$input" ]; then inputs+=("$input"); fi; done
  [ ${#inputs[@]} -gt 0 ] || return 0
  "$fuzz/fuzz/$1" "${limits[@]}" "${inputs[@]}" 2>"$fuzz/regressions-$1.log" ||
    { tail -n 60 "$fuzz/regressions-$1.log"; exit 1; }
}
run_regressions "$whole_run" fuzz/regressions
run_regressions containers_archive_fuzz fuzz/regressions/archive
run_regressions containers_fat_fuzz fuzz/regressions/fat
# NAME SECONDS SEEDS [TIMEOUT]: one target for its share of the minute, its corpus kept between
# runs.
run_fuzzer() {
  mkdir -p "$fuzz/corpus-$1"
  "$fuzz/fuzz/$1" "${limits[@]}" -max_len=66000 -max_total_time="$2" -timeout="${4:-10}" \
    -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$1-" "$fuzz/corpus-$1" "$3" \
    2>"$fuzz/$1.log" || { tail -n 60 "$fuzz/$1.log"; exit 1; }
  echo "$1: $(grep -E '^#[0-9]+.*DONE' "$fuzz/$1.log" | grep -oE 'cov: [0-9]+')," \
    "$(grep -oE 'average_exec_per_sec: +[0-9]+' "$fuzz/$1.log" | tr -s ' ') inputs a second"
}
# The minute: 14 s the whole run, 6 s each in-memory target, 14 s each container reader (the
# FAT reader runs some 20,000 inputs a second, and found a lying parameter block after 865,000).
run_fuzzer "$whole_run" 14 "$fuzz/seeds"
for target in "${in_memory[@]}"; do run_fuzzer "$target" 6 "$fuzz/memory-seeds"; done
# Under ASan libarchive takes some 13 s over a 7z that says 100 million folders.
for target in "${readers[@]}"; do run_fuzzer "$target" 14 "$fuzz/seeds-$target" 30; done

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
