#!/usr/bin/env bash
# Installs what is missing, builds Release and starts Ardenta against the local sample results service
# (which also serves the help page), with its data folder under build/demo-documents (the real documents
# folder is never touched). Needs a graphical display; without one: xvfb-run -a scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DARDENTA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

port=${ARDENTA_DEMO_PORT:-8642}
build/sample-service --port "$port" --lifetime 14400 --delay "${ARDENTA_DEMO_DELAY:-0}" >build/sample-service.log 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
export ARDENTA_SERVICEBASEADDRESS="http://127.0.0.1:$port/api/"
export ARDENTA_HELPPAGEADDRESS="http://127.0.0.1:$port/api/help/"
export ARDENTA_DOCUMENTS=${ARDENTA_DOCUMENTS:-$PWD/build/demo-documents}
mkdir -p "$ARDENTA_DOCUMENTS"
# The service listens before the login screen can be used.
for _ in $(seq 50); do
  grep -q serviceBaseAddress build/sample-service.log 2>/dev/null && break
  sleep 0.1
done
echo "Sign in as the sample official: user name official, password lane&7+wind=0%"
build/ardenta
