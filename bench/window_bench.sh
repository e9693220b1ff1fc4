#!/usr/bin/env bash
# Window figures, measured through the window's own --script and --trace under
# Xvfb with SDL's software renderer: time to the first frame on screen, frames
# from a tap to the next page, CPU while a line is revealed and while a page
# waits idle, threads and peak memory. Usage: bench/window_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/default}
bin="$build/lumitera"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

run() {  # run NAME SCRIPT: runs the window with the script, keeps trace and times
    printf '%b' "$2" > "$work/$1.txt"
    # time measures the app alone, not the X server beside it
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        /usr/bin/time -f '%U %S %e %M' -o "$work/$1.time" \
        "$bin" --store "$work/$1.dat" --script "$work/$1.txt" --trace "$work/$1.jsonl" \
        >/dev/null 2>"$work/$1.err" || { cat "$work/$1.err"; exit 1; }
}
cpu() { awk '{printf "%.3f", $1 + $2}' "$work/$1.time"; }

# 1. First frame, and a page turn: the line is completed, then turned.
run turn 'frames 2\nwait 0.5\ntap NextPage\ntap NextPage\nuntil page\nquit\n'
shown=$(grep -m1 '"ev":"shown"' "$work/turn.jsonl" | sed 's/.*"ms":\([0-9]*\).*/\1/')
tap=$(grep '"ev":"tap"' "$work/turn.jsonl" | tail -1 | sed 's/.*"frame":\([0-9]*\).*/\1/')
page=$(grep '"ev":"page"' "$work/turn.jsonl" | tail -1 | sed 's/.*"frame":\([0-9]*\).*/\1/')

# 2. CPU: 4 s of a line being revealed, beside a bare start-up run; and 4 s of
#    an idle page (the reveal completed by a tap, the fades over), beside the
#    same run without those 4 s.
run base 'frames 2\nquit\n'
run reveal 'frames 2\nwait 4\nquit\n'
run settle 'frames 2\nwait 0.3\ntap NextPage\nwait 1.5\nquit\n'
run idle 'frames 2\nwait 0.3\ntap NextPage\nwait 1.5\nwait 4\nquit\n'
base=$(cpu base); reveal=$(cpu reveal); settle=$(cpu settle); idle=$(cpu idle)

# 3. Threads while running.
printf 'frames 2\nwait 2\nquit\n' > "$work/threads.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --store "$work/t.dat" --script "$work/threads.txt" \
    >/dev/null 2>&1 &
sleep 1.5
pid=$(pgrep -n -f "lumitera --store $work/t.dat" || true)
threads=$( [ -n "$pid" ] && ls "/proc/$pid/task" | wc -l || echo "?")
wait || true

peak=$(awk '{print $4}' "$work/reveal.time")
awk -v shown="$shown" -v tap="$tap" -v page="$page" -v base="$base" -v reveal="$reveal" \
    -v idle="$idle" -v settle="$settle" -v threads="$threads" -v peak="$peak" 'BEGIN {
    printf "first frame on screen:     %d ms after process start\n", shown
    printf "tap to next page on screen: %d frame(s)\n", page - tap
    printf "CPU while revealing:       %.2f ms per frame (4 s at 60 Hz)\n", (reveal - base) * 1000 / 240
    printf "CPU while idle:            %.2f %% of a core\n", (idle - settle) * 100 / 4
    printf "threads:                   %s\n", threads
    printf "peak memory:               %.1f MB\n", peak / 1024
}'
