#!/usr/bin/env bash
# Window figures, measured through the window's own --script and --trace under
# Xvfb with SDL's software renderer: time to the first frame on screen (the
# median of 9 starts, with the steps of the start), frames from a tap to the
# next page, CPU while a line is revealed (with and without the full-screen
# fade over it) and while a page waits idle, threads and peak memory, and the
# latency from a real click (XTest) to the next page on screen over 200 page
# turns (bench/click_latency, about 2 minutes), and the peak memory over a
# day's play (day 1 to its clear by real clicks, about 3 minutes). CPU is read from the running
# process (every thread's run time, in nanoseconds) over a stretch of the
# run, so start-up does not blur it.
# Usage: bench/window_bench.sh [--first-frame] [BUILD_DIR]
#   --first-frame: only the first frame's 9 starts and their steps (about 10 s)
set -euo pipefail
firstOnly=0
if [ "${1:-}" = "--first-frame" ]; then firstOnly=1; shift; fi
build=${1:-build/default}
bin="$(realpath "$build/lumitera")"
clicker="$(realpath -m "$build/bench/click_latency")"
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

if [ "$firstOnly" = 0 ]; then
# 1. The first page: it fades in for a second while its line is revealed,
#    then the line goes on alone until 3.7 s.
run reveal 'frames 2\nwait 4.5\nquit\n'
await reveal '"ev":"shown"'
t0=$(date +%s.%N)
sleep 0.05; a=$(cpu_ns); sleep 0.85; b=$(cpu_ns)
sleep 0.3; c=$(cpu_ns); sleep 2.0; d=$(cpu_ns)
finish reveal
t1=$(date +%s.%N)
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

# 2b. A still page as a reader leaves it, with no script pacing the frames:
#     the first page, its fade and reveal over by 4 s, then 10 s of nothing,
#     with its music playing (SDL's dummy device mixes as a real one does)
#     and without sound at all (no device: the app says so and plays on).
still() {
    : > "$work/still$1.jsonl"
    SDL_AUDIODRIVER=$2 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$bin" --store "$work/still$1.dat" --trace "$work/still$1.jsonl" >/dev/null 2>"$work/still$1.err" &
    runner=$!
    pid=""
    for _ in $(seq 500); do
        pid=$(pgrep -n -f "^$bin --store $work/still$1.dat" || true)
        [ -n "$pid" ] && break
        sleep 0.01
    done
    [ -n "$pid" ] || { cat "$work/still$1.err"; exit 1; }
    await "still$1" '"ev":"shown"'
    sleep 5
    local a b
    a=$(cpu_ns); sleep 10; b=$(cpu_ns)
    kill -TERM "$pid"
    wait "$runner" || true
    awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", (b - a) / 1e9 / 10 * 100}'
}
stillMusic=$(still music dummy)
stillQuiet=$(still quiet none)

fi

# 3. The first frame, started 9 times on one X server: each start's `shown`
#    event, whose steps say when each step of the start was done. Each start
#    comes a moment after the last one ended, as a reader's starts do: back to
#    back, a start shares the machine with the X server still tearing down
#    the last one's window and is slower by 10 ms or more. The app counts
#    from the kernel's start time of its process, which comes in 10 ms
#    steps; the script notes the wall clock to the microsecond as it starts
#    the app and moves every step by what the 10 ms steps cut off (the
#    `shown` event's `wall` says when the frame was up).
printf 'frames 2\nquit\n' > "$work/first.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    for i in 1 2 3 4 5 6 7 8 9; do
        rm -f "$2/first.jsonl" "$2/first.dat"
        sleep 0.3
        launch=$EPOCHREALTIME
        "$1" --store "$2/first.dat" --script "$2/first.txt" --trace "$2/first.jsonl" >/dev/null 2>&1 || exit 1
        echo "$launch $(grep -m1 "\"ev\":\"shown\"" "$2/first.jsonl")"
    done' _ "$bin" "$work" > "$work/shown.txt"
# One line a start: the ms from the launch to the frame on screen, then each
# step's ms from the launch.
steps="main story font display window page pictures drawn"
while read -r launch json; do
    field() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p" <<<"$json"; }
    line="$(field wall) $(field ms)"
    for st in $steps; do line="$line $(field "$st")"; done
    awk -v launch="$launch" '{
        total = ($1 - launch) * 1000; cut = total - $2
        printf "%.1f", total
        for (i = 3; i <= NF; i++) printf " %.1f", $i + cut
        print ""
    }' <<<"$line"
done < "$work/shown.txt" > "$work/starts.txt"
# median N: the median over the starts of column N (1: the frame on screen)
median() { awk -v c="$1" '{print $c}' "$work/starts.txt" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
range=$(awk '{print $1}' "$work/starts.txt" | sort -n | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo "-" hi}')
firstMs=$(median 1)
part() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", b - a}'; }
mMain=$(median 2) mStory=$(median 3) mFont=$(median 4) mDisplay=$(median 5)
mWindow=$(median 6) mPage=$(median 7) mPictures=$(median 8) mDrawn=$(median 9)

if [ "$firstOnly" = 0 ]; then
# 4. Click to the next page on screen: the window plays day 1 on the route
#    that clears it, and click_latency clicks (XTest) and waits for the X
#    server to report the window drawn (XDamage). No interstitial, so that
#    every click goes to the page.
answers=$("$bin" routes --day 1 | awk '$2 == "clear" {for (i = 3; i <= NF; i++) if ($i ~ /^[0-9]+:[12]$/) {split($i, p, ":"); a = a (a ? "," : "") p[2]} print a}')
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" --store "$3/click.dat" --trace "$3/click.jsonl" --ads interstitial=never >/dev/null 2>"$3/click.err" &
    app=$!
    "$2" --pid "$app" --trace "$3/click.jsonl" --pages 200 --answers "$4" > "$3/click.txt"
    status=$?
    kill "$app"; wait "$app" 2>/dev/null
    exit $status' _ "$bin" "$clicker" "$work" "$answers" || { cat "$work/click.err"; exit 1; }
clicks=$(sort -n "$work/click.txt" | awk '{a[NR] = $1} END {printf "median %.1f ms, p95 %.1f ms, max %.1f ms (%d page turns)", a[int((NR + 1) / 2)], a[int(NR * 0.95 + 0.999)], a[NR], NR}')

# 5. A day's play: day 1 played to its clear by real clicks, music on (SDL's
#    dummy audio device mixes as a real one does): the window's peak memory.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    /usr/bin/time -f "%M" -o "$3/day.time" \
        "$1" --store "$3/day.dat" --trace "$3/day.jsonl" --ads interstitial=never >/dev/null 2>"$3/day.err" &
    runner=$!
    for _ in $(seq 500); do app=$(pgrep -n -f "^$1 --store $3/day.dat" || true); [ -n "$app" ] && break; sleep 0.01; done
    "$2" --pid "$app" --trace "$3/day.jsonl" --to-end --answers "$4" > /dev/null
    status=$?
    sleep 1
    # An idle window may wait for its next X event to hear SIGTERM.
    kill "$app"; sleep 1; kill -KILL "$app" 2>/dev/null; wait "$runner" 2>/dev/null
    exit $status' _ "$bin" "$clicker" "$work" "$answers" || { cat "$work/day.err"; exit 1; }
dayPages=$(grep -c '"ev":"page"' "$work/day.jsonl")
dayPeak=$(cat "$work/day.time" | tail -1)

fi

printf 'first frame on screen:      %s ms after the launch (median of 9 starts; %s ms)\n' "$firstMs" "$range"
printf '  launch to main            %s ms\n' "$mMain"
printf '  display connection        %s ms (beside it, from main: story read and checked %s ms, font found %s ms,\n' \
    "$(part "$mMain" "$mDisplay")" "$(part "$mMain" "$mStory")" "$(part "$mMain" "$mFont")"
printf '                            the first page built %s ms, its pictures read %s ms)\n' \
    "$(part "$mMain" "$mPage")" "$(part "$mMain" "$mPictures")"
printf '  window and renderer       %s ms after the display (opened once the first page is built)\n' "$(part "$mDisplay" "$mWindow")"
printf '  drawn                     %s ms after the window\n' "$(part "$mWindow" "$mDrawn")"
printf '  presented                 %s ms\n' "$(part "$mDrawn" "$firstMs")"
[ "$firstOnly" = 1 ] && exit 0
printf 'click to next page shown:   %s\n' "$clicks"
printf 'tap to next page on screen: %d frame(s)\n' "$((page - tap))"
printf 'CPU while revealing:        %s ms per frame (the line alone, 2 s)\n' "$reveal"
printf 'CPU while fading in:        %s ms per frame (full-screen fade over the line, 0.85 s)\n' "$fade"
printf 'CPU while idle:             %s %% of a core (6 s, a script pacing the frames)\n' "$idle"
printf 'CPU on a still page:        %s %% of a core with its music, %s %% without sound (10 s, no script)\n' \
    "$stillMusic" "$stillQuiet"
printf 'threads:                    %s\n' "$threads"
printf 'peak memory:                %.1f MB\n' "$(awk -v k="$peak" 'BEGIN {print k / 1024}')"
printf "peak over a day's play:     %.1f MiB (day 1 to its clear, %d pages, music on)\n" "$(awk -v k="$dayPeak" 'BEGIN {print k / 1024}')" "$dayPages"
[ -n "$revealEnd" ] || echo "note: the line's reveal did not end within the run" >&2
