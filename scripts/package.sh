#!/usr/bin/env bash
# Installs what is missing, builds Release in build-package and makes the Debian package
# ardenta_<version>_<arch>.deb in the top folder, in place of one an earlier run left there; prints its
# path. Install it with: sudo apt install ./ardenta_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARDENTA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/ardenta_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/ardenta_*.deb)
[[ -f ${debs[0]} ]] || { echo "package.sh: cpack made no package" >&2; exit 1; }
rm -f ardenta_*.deb
mv "${debs[0]}" .
echo "$PWD/${debs[0]##*/}"
