#!/usr/bin/env bash
# Runs each fuzz target for a while with its corpus and dictionary and prints
# what it did (inputs run, coverage, corpus size).
#
#   fuzz/run.sh [--seconds N] [--ci] [TARGET ...]
#
# TARGET: story_fuzz layout_fuzz store_fuzz script_fuzz (default: all), each
# for N seconds (default 60), one after another. The inputs a run finds are
# merged into fuzz/corpus/TARGET/ and the corpus kept minimal (only inputs
# that add coverage beyond the seeds; for story_fuzz and layout_fuzz only
# those under 4 KiB, since the larger ones are edits of whole committed files,
# which the seeds stand for); --ci leaves the committed corpus as it is. A crash
# leaves its input in build/fuzz/artifacts/ and fails the run.
#
# Needs clang-14 and libclang-rt-14-dev (tools/install-deps.sh --fuzz); without
# them it says so and exits 0 without fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
ci=false
targets=()
while (($#)); do
    case "$1" in
        --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
        --seconds=*) seconds=${1#*=}; shift ;;
        --ci) ci=true; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        -*) echo "fuzz/run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
((${#targets[@]})) || targets=(story_fuzz layout_fuzz store_fuzz script_fuzz)
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: --seconds takes whole seconds" >&2; exit 2; }

if ! command -v clang++-14 >/dev/null ||
   ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
    echo "fuzz/run.sh: clang-14 and libclang-rt-14-dev are not installed; not fuzzing" \
         "(tools/install-deps.sh --fuzz installs them)"
    exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_JOBS:-6}" --target "${targets[@]}" >/dev/null

build=build/fuzz
seeds=$build/seeds
mkdir -p "$seeds" "$build/artifacts"

# Seeds from the committed data, beside the committed corpus.
make_seeds() {
    local t=$1 dir=$seeds/$1
    rm -rf "$dir" && mkdir -p "$dir"
    case "$t" in
        story_fuzz) fuzz/make_story_corpus.sh "$dir" >/dev/null ;;
        layout_fuzz)
            local i=0
            for s in StartAdmob Main Result Error; do
                { printf "\\x$(printf %02x $i)"; cat "data/layouts/$s.json"; } > "$dir/$s"
                i=$((i + 1))
            done ;;
        store_fuzz)
            # A sealed payload of two entries, and a bare magic.
            printf '\x01\x02\x00\x00\x00\x04\x00\x00\x00DAYS\x02\x00\x00\x00\x07\x00\x00\x00NowDAYS\x03\x00\x00\x00' > "$dir/sealed"
            printf '\x00LMTRPROG\x01\x00\x00\x00' > "$dir/magic" ;;
        script_fuzz)
            local i=0
            for l in 'frames 13' 'wait 0.75' 'tap NextPage' 'tap 540 1700' 'until page line=7 max 5' \
                     'until page choice.marker="1" text="two words"' 'echo on page 1' 'screenshot a.png' 'quit' 'close-ad'; do
                printf '%s' "$l" > "$dir/line$i"; i=$((i + 1))
            done ;;
    esac
}

status=0
for t in "${targets[@]}"; do
    bin=$build/fuzz/$t
    dict=fuzz/${t%_fuzz}.dict
    corpus=fuzz/corpus/$t
    grown=$build/grown/$t
    mkdir -p "$corpus" "$grown"
    make_seeds "$t"
    log=$build/$t.log
    set +e
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -dict="$dict" -artifact_prefix="$build/artifacts/$t-" "$grown" "$corpus" "$seeds/$t" \
        >"$log" 2>&1
    rc=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
    done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED|pulse|NEW|REDUCE)' "$log" | tail -1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
    if ((rc != 0)); then
        echo "$t: FAILED (exit $rc); see $log and $build/artifacts/"
        grep -E 'ERROR|SUMMARY|deadly' "$log" | head -5
        status=1
        continue
    fi
    if ! $ci; then
        # Keep the corpus small: only inputs that add coverage.
        # The seeds go in first, so that only what adds to them is kept; then out.
        merged=$build/merged/$t
        rm -rf "$merged" && mkdir -p "$merged"
        cp "$seeds/$t"/* "$merged"/
        "$bin" -merge=1 -dict="$dict" "$merged" "$corpus" "$grown" >"$build/$t.merge.log" 2>&1
        for s in "$seeds/$t"/*; do rm -f "$merged/$(basename "$s")"; done
        if [[ $t == story_fuzz || $t == layout_fuzz ]]; then
            find "$merged" -type f -size +4k -delete
        fi
        rm -rf "$corpus" && mv "$merged" "$corpus"
        rm -rf "$grown"
    fi
    echo "$t: ${runs:-?} inputs in ${seconds} s, coverage ${cov:-?} edges, ${ft:-?} features," \
         "corpus $(find "$corpus" -type f | wc -l) files ($(cat "$corpus"/* 2>/dev/null | wc -c) bytes)"
done
exit $status
