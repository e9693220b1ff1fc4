#!/usr/bin/env bash
# The browser build.
#
#   tools/web.sh build [--native DIR] [--out DIR]   static files into build/web/
#   tools/web.sh serve [--port N] [--host ADDR]
#
# build compiles the game to WebAssembly (Debian's emscripten), makes the
# pictures (WebP where smaller than the PNG), the font subset and the page.
# The pictures and sounds come from the asset generator of the desktop build
# in DIR (default build/default, configured and built here when needed).
# serve serves build/web on 127.0.0.1:8080 unless told otherwise; give
# --host with the machine's LAN address to open the game on a phone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

usage() {
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

out="$root/build/web"
obj="$root/build/web-obj"

build() {
    local native="$root/build/default"
    while (($#)); do
        case "$1" in
            --native) native="$(realpath -m "$2")"; shift 2 ;;
            --out) out="$(realpath -m "$2")"; obj="$out-obj"; shift 2 ;;
            *) usage ;;
        esac
    done
    for tool in em++ emcmake cwebp node; do
        command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing; run tools/install-deps.sh" >&2; exit 2; }
    done

    # Pictures, music and sounds.
    if [[ ! -f "$native/CMakeCache.txt" ]]; then
        cmake --preset default >/dev/null
    fi
    cmake --build "$native" --target lumitera_assets -j6 >/dev/null

    # Header-only libraries, each alone in a folder of links (the system
    # include folder would bring in glibc's headers).
    mkdir -p "$obj/include"
    ln -sfn /usr/include/nlohmann "$obj/include/nlohmann"
    ln -sfn /usr/include/stb "$obj/include/stb"

    # The build's settings that the page carries (the ad units, the link
    # buttons' addresses) as the desktop build has them.
    local settings=()
    while IFS= read -r line; do
        settings+=("-D$line")
    done < <(sed -n 's/^\(LUMITERA_\(BANNER_UNIT_ID\|INTERSTITIAL_UNIT_ID\|URL_[A-Z]*\)\):[A-Z]*=/\1=/p' \
                 "$native/CMakeCache.txt")

    # The game's CMake description, configured for the browser. A folder
    # configured from another source (an older layout) starts afresh.
    if [[ -f "$obj/wasm/CMakeCache.txt" ]] &&
        ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$(pwd -P)" "$obj/wasm/CMakeCache.txt"; then
        rm -rf "$obj/wasm"
    fi
    # The JS optimiser needs Debian's acorn, which this node may not search.
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
    emcmake cmake -S . -B "$obj/wasm" -DCMAKE_BUILD_TYPE=Release \
        -DLUMITERA_HEADERS="$obj/include" -DLUMITERA_WERROR="${LUMITERA_WERROR:-OFF}" \
        "${settings[@]}" >/dev/null
    cmake --build "$obj/wasm" -j6

    mkdir -p "$out/assets" "$out/fonts" "$out/icons"
    cp "$obj/wasm/lumitera.js" "$obj/wasm/lumitera.wasm" "$obj/wasm/lumitera.data" "$out/"
    cp src/frontends/web/shell/* "$out/"
    mv "$out/sw.js" "$out/sw.js.in"
    /usr/bin/python3 tools/web/make_icon.py "$out/icons"

    # The font: Noto Sans CJK JP cut to the letters of the story and the
    # interface (the controls' spoken names too, the page's buttons' text).
    /usr/bin/python3 tools/web/make_font.py --out "$out/fonts/lumitera-sans.woff2" \
        data src/screens src/services src/frontends/web src/frontends/ads src/staging \
        src/frontends/layers/controls.cpp
    # And the letters of the first pages and their screen alone, for a phone
    # without a Japanese font of its own: the game starts with it while the
    # whole subset comes.
    /usr/bin/python3 tools/web/make_font.py --out "$out/fonts/lumitera-first.woff2" \
        --no-ascii --head data/Bun01.txt:4 src/frontends/layers/store_notice.h
    zcat -f /usr/share/doc/fonts-noto-cjk/copyright | awk '/^License: SIL-1.1/{on=1;next} on&&/^License:/{on=0} on' |
        sed 's/^ \.$//; s/^ //' >"$out/fonts/LICENSE-OFL.txt"

    # Pictures as WebP where that is smaller; sounds as they are.
    export out
    find "$native/assets" -maxdepth 1 -name '*.png' -print0 | xargs -0 -r -P6 -n1 sh -c '
        src="$1"; name=$(basename "$src" .png); webp="$out/assets/$name.webp"; png="$out/assets/$name.png"
        [ "$webp" -nt "$src" ] || [ "$png" -nt "$src" ] && exit 0
        rm -f "$webp" "$png"
        cwebp -quiet -q 82 "$src" -o "$webp.tmp"
        if [ "$(stat -c %s "$webp.tmp")" -lt "$(stat -c %s "$src")" ]; then mv "$webp.tmp" "$webp"; else rm -f "$webp.tmp"; cp "$src" "$png"; fi
    ' sh
    find "$native/assets" -maxdepth 1 \( -name '*.ogg' -o -name '*.wav' \) -exec cp -u {} "$out/assets/" \;
    node tools/web/write_index.mjs "$out"
    rm -f "$out/sw.js.in"
    echo "web build: $out"
}

serve() {
    local port=8080 host=127.0.0.1
    while (($#)); do
        case "$1" in
            --port) port="$2"; shift 2 ;;
            --host) host="$2"; shift 2 ;;
            *) usage ;;
        esac
    done
    [[ -f "$out/index.html" ]] || { echo "web.sh: no build in $out; run tools/web.sh build" >&2; exit 2; }
    exec node tools/web/serve.mjs --root "$out" --port "$port" --host "$host"
}

case "${1:-}" in
    build) shift; build "$@" ;;
    serve) shift; serve "$@" ;;
    *) usage ;;
esac
