#!/usr/bin/env bash
# Window figures, measured through the window's own --script and --trace under
# Xvfb with SDL's software renderer: time to the first frame on screen, frames
# from a tap to the next page, CPU while a line is revealed (with and without
# the full-screen fade over it) and while a page waits idle, threads and peak
# memory. CPU is read from the running process (every thread's run time, in
# nanoseconds) over a stretch of the run, so start-up does not blur it.
# Usage: bench/window_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/default}
bin="$(realpath "$build/lumitera")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

# run NAME SCRIPT: starts the window with the script in the background; sets
# $pid to the app's process.
run() {
    printf '%b' "$2" > "$work/$1.txt"
    : > "$work/$1.jsonl"
    # time measures the app alone, not the X server beside it
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        /usr/bin/time -f '%M' -o "$work/$1.time" \
        "$bin" --store "$work/$1.dat" --script "$work/$1.txt" --trace "$work/$1.jsonl" \
        >/dev/null 2>"$work/$1.err" &
    runner=$!
    pid=""
    for _ in $(seq 500); do
        pid=$(pgrep -n -f "^$bin --store $work/$1.dat" || true)
        [ -n "$pid" ] && break
        sleep 0.01
    done
    [ -n "$pid" ] || { cat "$work/$1.err"; exit 1; }
}
finish() { wait "$runner" || { cat "$work/$1.err"; exit 1; }; }
# waits until the trace has a line matching $2
await() {
    for _ in $(seq 1000); do
        grep -q "$2" "$work/$1.jsonl" && return 0
        sleep 0.005
    done
    echo "no $2 in the trace of $1" >&2; exit 1
}
# every thread's run time so far, in ns
cpu_ns() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s}'; }
ms_between() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN {printf "%.2f", (b - a) / 1e6 / f}'; }

# 1. The first page: it fades in for a second while its line is revealed,
#    then the line goes on alone until 3.7 s.
run reveal 'frames 2\nwait 4.5\nquit\n'
await reveal '"ev":"shown"'
t0=$(date +%s.%N)
sleep 0.05; a=$(cpu_ns); sleep 0.85; b=$(cpu_ns)
sleep 0.3; c=$(cpu_ns); sleep 2.0; d=$(cpu_ns)
finish reveal
t1=$(date +%s.%N)
shown=$(grep -m1 '"ev":"shown"' "$work/reveal.jsonl" | sed 's/.*"ms":\([0-9]*\).*/\1/')
revealEnd=$(grep '"running":false' "$work/reveal.jsonl" | head -1 | sed 's/.*"t":\([0-9.]*\).*/\1/')
fade=$(ms_between "$a" "$b" 51)      # 0.85 s at 60 Hz
reveal=$(ms_between "$c" "$d" 120)   # 2 s at 60 Hz
peak=$(cat "$work/reveal.time")

# 2. A page turn, then the page waits idle (the reveal completed by a tap,
#    the fades over) for 8 s.
run idle 'frames 2\nwait 0.5\ntap NextPage\ntap NextPage\nuntil page\nwait 0.3\ntap NextPage\nwait 11\nquit\n'
await idle '"ev":"shown"'
sleep 4
e=$(cpu_ns); sleep 6; f=$(cpu_ns)
threads=$(ls "/proc/$pid/task" | wc -l)
finish idle
tap=$(grep '"ev":"tap"' "$work/idle.jsonl" | sed -n 2p | sed 's/.*"frame":\([0-9]*\).*/\1/')
page=$(grep '"ev":"page"' "$work/idle.jsonl" | sed -n 2p | sed 's/.*"frame":\([0-9]*\).*/\1/')
idle=$(awk -v a="$e" -v b="$f" 'BEGIN {printf "%.2f", (b - a) / 1e9 / 6 * 100}')

printf 'first frame on screen:      %d ms after process start\n' "$shown"
printf 'tap to next page on screen: %d frame(s)\n' "$((page - tap))"
printf 'CPU while revealing:        %s ms per frame (the line alone, 2 s)\n' "$reveal"
printf 'CPU while fading in:        %s ms per frame (full-screen fade over the line, 0.85 s)\n' "$fade"
printf 'CPU while idle:             %s %% of a core (6 s)\n' "$idle"
printf 'threads:                    %s\n' "$threads"
printf 'peak memory:                %.1f MB\n' "$(awk -v k="$peak" 'BEGIN {print k / 1024}')"
[ -n "$revealEnd" ] || echo "note: the line's reveal did not end within the run" >&2
