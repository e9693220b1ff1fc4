#!/usr/bin/env bash
# The long-play soak, run by hand (not by CI): the game headless in one
# process over 10^6 pages and an hour of frame time (bench/long_play_soak),
# then the window under Xvfb read page after page by taps for 10 minutes.
# Each prints the process's memory, open descriptors and threads at its start
# and at its end; the window is then closed with SIGTERM, as a session ends.
# Usage: bench/long_play_soak.sh [BUILD_DIR] [WINDOW_SECONDS] [PAGES]
#   (PAGES 0: the window alone)
set -euo pipefail
build=${1:-build/default}
seconds=${2:-600}
pages=${3:-1000000}
bin="$(realpath "$build/lumitera")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$pages" -gt 0 ]; then
    echo "== headless: $pages pages over an hour of frame time"
    "$build/bench/long_play_soak" --pages "$pages" --frame-time 3600
fi

echo "== window: ${seconds} s of reading under Xvfb"
# A page a second and a half: complete the line, turn the page, take the
# first answer where there is a choice, retry after a bad end (a tap on a name
# not shown does nothing); the stand-in closes each interstitial after 2 s.
{
    echo "frames 1"
    for _ in $(seq $((seconds * 2 / 3 + 10))); do
        printf 'wait 1.4\ntap NextPage\nwait 0.1\ntap NextPage\ntap Sentaku1\ntap Yarinaoshi\n'
    done
} > "$work/script.txt"
sample() {
    local when=$1
    printf '%-5s rss %s kB  peak %s kB  fds %s  threads %s  pages %s\n' "$when" \
        "$(awk '/^VmRSS/ {print $2}' /proc/"$pid"/status)" "$(awk '/^VmHWM/ {print $2}' /proc/"$pid"/status)" \
        "$(ls /proc/"$pid"/fd | wc -l)" "$(ls /proc/"$pid"/task | wc -l)" "$(grep -c '"ev":"page"' "$work/trace.jsonl" || true)"
}
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$bin" --ads close=2 --store "$work/p.dat" --script "$work/script.txt" --trace "$work/trace.jsonl" \
    >/dev/null 2>"$work/err.txt" &
runner=$!
pid=""
for _ in $(seq 1000); do
    pid=$(pgrep -n -f "^$bin --ads close=2 --store $work/p.dat" || true)
    [ -n "$pid" ] && grep -q '"ev":"shown"' "$work/trace.jsonl" 2>/dev/null && break
    sleep 0.02
done
[ -n "$pid" ] || { cat "$work/err.txt"; exit 1; }
sample start
sleep "$seconds"
sample end
start=$(date +%s%N)
kill -TERM "$pid"
wait "$runner" || { echo "the window did not end cleanly:"; cat "$work/err.txt"; exit 1; }
echo "closed $(( ($(date +%s%N) - start) / 1000000 )) ms after SIGTERM (xvfb-run's end included)"
