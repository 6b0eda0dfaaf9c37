#!/usr/bin/env bash
# Installs what is missing, builds Release and starts Ardenta against the local sample results service,
# with its data folder under build/demo-documents (the real documents folder is never touched).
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
export ARDENTA_DOCUMENTS=${ARDENTA_DOCUMENTS:-$PWD/build/demo-documents}
mkdir -p "$ARDENTA_DOCUMENTS"

# A fresh demo folder starts signed in as the sample service's results official, so the events screen's
# start-up downloads the sample centre at once (ARDENTA_DEMO_SIGNIN= starts at the login screen instead).
# The password is written in clear, as an earlier version kept it; the program stores it protected at its
# next save.
demo_user=${ARDENTA_DEMO_SIGNIN-official}
settings="$ARDENTA_DOCUMENTS/Brevanta/Mobile/settings.dat"
if [[ -n $demo_user && ! -e $settings ]]; then
  password=$(sed -n "/\"username\": \"$demo_user\"/{n;s/.*\"password\": \"\(.*\)\".*/\1/p}" \
    tools/sample-service/data/service.json)
  mkdir -p "$(dirname "$settings")"
  printf 'QXSettingsDataFile,\r\ncurrent_user,%s,current_password,%s,endofsettings,\r\nendoffile\r\n' \
    "$demo_user" "$password" >"$settings"
fi
build/ardenta
