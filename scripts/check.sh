#!/usr/bin/env bash
# The quick loop while developing: format check, release build, tests. Installs nothing; run
# scripts/test.sh once to set the machine up and for the whole check (sanitizers, fuzzers, package).
# Warnings are errors here as there.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' |
  while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done | sort -u |
  xargs clang-format --dry-run --Werror

cmake --preset release -G Ninja -DZELV_TESTS=ON -DZELV_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
