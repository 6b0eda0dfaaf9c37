#!/usr/bin/env bash
# Installs what is missing, builds Release with the benchmarks and runs every one of them, then the real
# program's walk at a centre's size (bench/realprogram.py; REALPROGRAM_RUNS runs, default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DARDENTA_BENCH=ON -DARDENTA_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
for bench in build-bench/bench_*; do
    [[ -x $bench && -f $bench ]] || continue
    echo "== ${bench##*/}"
    "$bench" "$@"
done
echo "== realprogram"
python3 bench/realprogram.py --runs "${REALPROGRAM_RUNS:-3}" build-bench
