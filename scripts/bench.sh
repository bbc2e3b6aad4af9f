#!/usr/bin/env bash
# The performance figures on a Release build: the benchmark suite (frames, allocations, dispatch,
# fast-forward, the session's cold start, the subsystems), then the whole program's cold start.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DHEAVE_BENCH=ON >/dev/null
cmake --build build/release -j"$(nproc)" --target heave heave_bench >/dev/null
build/release/heave_bench "$@"

# `heave --headless --frames 1` on a fresh save folder, start to exit, twenty times: the median.
times=()
for _ in $(seq 20); do
    save=$(mktemp -d)
    start=$(date +%s%N)
    build/release/heave --headless --frames 1 --save-dir "$save" >/dev/null 2>&1
    end=$(date +%s%N)
    rm -rf "$save"
    times+=($(((end - start) / 1000)))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 10p)
echo "cold start (heave --headless --frames 1, fresh save folder): median ${median} us of 20 runs"
