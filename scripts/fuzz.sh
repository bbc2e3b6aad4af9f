#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them on its seed corpus.
# Usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]   (TARGET: a file name of tests/fuzz/*.cpp)
#        scripts/fuzz.sh --build                                  (only build them, as CTest's set-up does)
# New inputs go to a working copy of the corpus, never into the tree. A finding is written to
# build/fuzz/findings/TARGET/; once fixed, copy it into tests/fuzz/corpus/TARGET/ as regress-NAME so that
# every later run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang libclang-rt-dev
build=build/fuzz
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEAVE_FUZZ=ON \
        -DHEAVE_TESTS=OFF -DHEAVE_BENCH=OFF -DHEAVE_WERROR=ON >/dev/null
fi
# One build at a time: CTest may start several runs at once.
exec 9>"$build.lock"
flock 9
cmake --build "$build" -j"$jobs" >/dev/null
flock -u 9
[ "${1:-}" = "--build" ] && exit 0

target=${1:?usage: scripts/fuzz.sh TARGET SECONDS [options]}
seconds=${2:?usage: scripts/fuzz.sh TARGET SECONDS [options]}
shift 2
binary="$build/fuzz_$target"
[ -x "$binary" ] || { echo "no fuzz target '$target' (see tests/fuzz/*.cpp)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "tests/fuzz/corpus/$target/." "$work/"
findings="$build/findings/$target"
mkdir -p "$findings"
# Leaks are looked for too; a single input may take 10 s and 2 GiB at most.
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$@" "$work"
