#!/usr/bin/env bash
# Records the golden run again (tests/data/golden_run.jsonl) after a deliberate change to the game.
# Review the diff before committing it: every changed number is a changed game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DHEAVE_TESTS=OFF -DHEAVE_BENCH=OFF >/dev/null
cmake --build build/play --target heave -j"$(nproc)" >/dev/null
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
build/play/heave --headless --seed 1 --save-dir "$save" --script tests/data/golden_run.script \
    >tests/data/golden_run.jsonl 2>/dev/null
echo "recorded $(wc -l <tests/data/golden_run.jsonl) states in tests/data/golden_run.jsonl"
