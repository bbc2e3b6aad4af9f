#!/usr/bin/env bash
# What the window costs, measured from outside: plays HEAVE in a window on a virtual X server of its
# own and prints the share of one core that the game and the X server used while it played.
#
# Usage: bench/window-cpu.sh [HEAVE] [MODE] [SECONDS]
#   HEAVE    the game (default build/release/heave)
#   MODE     shown (default) | hidden (the window unmapped) | unfocused (another window has the focus)
#   SECONDS  how long to measure (default 20), after two seconds of warming up
set -euo pipefail
cd "$(dirname "$0")/.."
heave=${1:-build/release/heave}
mode=${2:-shown}
seconds=${3:-20}
scripts/deps.sh xvfb xauth xdotool x11-utils >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The X server picks a free display and tells it through a pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
read -r -t 10 display <&3
export DISPLAY=":$display"

# Clock ticks a process has used, user and system.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

"$heave" --window --seconds $((seconds + 10)) --save-dir "$work/save" >/dev/null 2>"$work/heave.log" &
game=$!
pids+=("$game")
window=$(xdotool search --sync --onlyvisible --name '^Heave$' | head -1)
case "$mode" in
    shown) ;;
    hidden) xdotool windowunmap "$window" ;;
    unfocused)
        xmessage -geometry 200x100+0+0 "elsewhere" &
        pids+=("$!")
        other=$(xdotool search --sync --onlyvisible --name '^xmessage$' | head -1)
        # With no window manager the focus follows the pointer unless set: give it to the game, then away.
        xdotool windowfocus --sync "$window"
        sleep 0.5
        xdotool windowfocus --sync "$other"
        ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
sleep 2
hz=$(getconf CLK_TCK)
game0=$(ticks "$game") x0=$(ticks "$xvfb")
sleep "$seconds"
game1=$(ticks "$game") x1=$(ticks "$xvfb")
kill "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
grep -h "The window paint\|The window showed" "$work/save/heave.log" 2>/dev/null || true
awk -v g=$((game1 - game0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" -v m="$mode" 'BEGIN {
    printf "%s: game %.1f %%, X server %.1f %%, together %.1f %% of one core\n",
           m, 100 * g / hz / s, 100 * x / hz / s, 100 * (g + x) / hz / s }'
