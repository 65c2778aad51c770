#!/usr/bin/env bash
# Sets up, builds and shows the project's own sample pictures (a window, the terminal or none,
# whichever this machine has). Extra arguments go to zelv, e.g. --snapshot=out /k.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The viewer alone needs no test tools; a tree that scripts/test.sh configured keeps its tests.
if [ ! -f build/release/CMakeCache.txt ]; then
  cmake --preset release -G Ninja -DZELV_TESTS=OFF -DZELV_BENCH=OFF >/dev/null
fi
cmake --build --preset release -j "$(nproc)" --target zelv samples
exec build/release/src/zelv "$@" build/release/samples/
