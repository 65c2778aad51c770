#!/usr/bin/env bash
# Installs what building and running zelv needs on Debian; safe to run again. The test tools are
# scripts/test.sh's own.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/apt-install.sh \
  build-essential cmake ninja-build pkg-config gettext \
  libdeflate-dev libsdl2-dev libchafa-dev libarchive-dev liblhasa-dev libgdk-pixbuf-2.0-dev \
  qtbase5-dev qt6-base-dev \
  unifont
