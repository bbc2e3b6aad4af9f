#!/usr/bin/env bash
# Builds the sanitized test build and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format clang libclang-rt-dev
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DHEAVE_SANITIZE=ON -DHEAVE_WERROR=ON >/dev/null
cmake --build build/test -j"$(nproc)"
cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"
