#!/usr/bin/env bash
# Sets up, builds and shows the project's own sample pictures (a window, the terminal or none,
# whichever this machine has). Extra arguments go to zelv, e.g. --snapshot=out /k.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release -j "$(nproc)" --target zelv samples
exec build/release/src/zelv "$@" build/release/samples/
