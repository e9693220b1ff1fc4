#!/usr/bin/env bash
# Writes the seed corpus of story_fuzz into DIR: each committed data file,
# prefixed with the byte that tells the fuzz target which file it replaces.
set -euo pipefail
out=${1:?usage: make_story_corpus.sh DIR}
data="$(cd "$(dirname "$0")/.." && pwd)/data"
mkdir -p "$out"
files=(Bun01.txt Bun02.txt Bun03.txt Bun04.txt Sentaku.tsv
       Bun01.branch.json Bun02.branch.json Bun03.branch.json Bun04.branch.json
       Bun01.cues.json Bun02.cues.json Bun03.cues.json Bun04.cues.json layouts/Main.json)
for i in "${!files[@]}"; do
    { printf "\\x$(printf %02x "$i")"; cat "$data/${files[$i]}"; } > "$out/seed-$(basename "${files[$i]}")"
done
echo "wrote ${#files[@]} seeds to $out"
