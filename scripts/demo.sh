#!/usr/bin/env bash
# Installs what is missing, builds Release and starts Ardenta.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DARDENTA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec build/ardenta
