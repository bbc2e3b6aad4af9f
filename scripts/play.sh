#!/usr/bin/env bash
# Builds the optimised game and plays it. Extra arguments go to heave (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DHEAVE_TESTS=OFF -DHEAVE_BENCH=OFF >/dev/null
cmake --build build/play --target heave -j"$(nproc)" >/dev/null
exec build/play/heave "$@"
