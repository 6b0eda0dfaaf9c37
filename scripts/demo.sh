#!/usr/bin/env bash
# Installs what is missing, builds Release and starts Ardenta against the local sample results service,
# with its data folder under build/demo-documents (the real documents folder is never touched).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DARDENTA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

port=${ARDENTA_DEMO_PORT:-8642}
build/sample-service --port "$port" --lifetime 14400 >build/sample-service.log 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
export ARDENTA_SERVICEBASEADDRESS="http://127.0.0.1:$port/api/"
export ARDENTA_DOCUMENTS=${ARDENTA_DOCUMENTS:-$PWD/build/demo-documents}
mkdir -p "$ARDENTA_DOCUMENTS"
build/ardenta
