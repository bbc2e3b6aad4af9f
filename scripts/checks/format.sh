#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it (.clang-format).
# Fix with: clang-format -i $(git ls-files '*.cpp' '*.h')
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }
bad=$(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
      xargs -0 -P"$(nproc)" -n 8 sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
      sort)
if [ -n "$bad" ]; then
    echo "Not formatted (clang-format -i FILE):" >&2
    echo "$bad" >&2
    exit 1
fi
