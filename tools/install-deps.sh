#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing. Uses sudo when not run as root.
#   tools/install-deps.sh          everything: the app, its tests, the browser build and its tests
#   tools/install-deps.sh --app    what building and playing the app needs (./run.sh)
#   tools/install-deps.sh --web    that, and the browser build (./run.sh --web)
#   tools/install-deps.sh --fuzz   everything, and the compiler and runtime of the fuzz targets
set -euo pipefail

want=all
case "${1:-}" in
    "") ;;
    --app) want=app ;;
    --web) want=web ;;
    --fuzz) want=fuzz ;;
    *) echo "install-deps.sh: unknown option '$1' (--app, --web or --fuzz)" >&2; exit 2 ;;
esac

# Building the app (with its tests and benchmarks, which the build configures),
# its pictures and sounds, and playing it.
packages=(
    build-essential cmake pkg-config python3
    libgtest-dev libbenchmark-dev
    nlohmann-json3-dev libcli11-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libfontconfig-dev libx11-dev
    libdeflate-dev libxtst-dev libxdamage-dev
    fonts-noto-cjk
    libpng-dev libvorbis-dev libogg-dev libstb-dev
    graphviz libxml2-dev
)
# The browser build (tools/web.sh).
web_packages=(emscripten binaryen node-acorn nodejs python3-fonttools python3-brotli webp)
# Running the tests: a display of their own, the desktop files' validators,
# the browser and its driver, and strace (the system calls of a first save).
test_packages=(xvfb xauth desktop-file-utils appstream lintian chromium strace)

case "$want" in
    web) packages+=("${web_packages[@]}") ;;
    all | fuzz) packages+=("${web_packages[@]}" "${test_packages[@]}") ;;
esac
if [[ "$want" == fuzz ]]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi
# Debian's npm, for the browser tests' driver, unless the node installed brings its own.
if [[ "$want" == all || "$want" == fuzz ]] && ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi

# The browser tests' driver, pinned by tests/web/package-lock.json.
install_npm() {
    local tests want have
    tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
    want=$(node -p 'require(process.argv[1]).packages["node_modules/playwright-core"].version' "$tests/package-lock.json")
    have=$(node -p 'require(process.argv[1]).version' "$tests/node_modules/playwright-core/package.json" 2>/dev/null || true)
    if [[ "$want" != "$have" ]]; then
        echo "Installing the browser tests' driver (npm ci in tests/web)"
        npm ci --prefix "$tests" --no-audit --no-fund --ignore-scripts --loglevel=error
    fi
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    [[ "$want" == all || "$want" == fuzz ]] && install_npm
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# apt-get, waiting while another apt or dpkg holds its locks (an unattended
# upgrade, another install) instead of failing at once: dpkg's own lock is
# waited for by apt itself; the lists and archive locks, which apt does not
# wait for, by retrying here. At most ten minutes either way.
apt_get() {
    local err status waited=0 limit=600
    err=$(mktemp)
    while :; do
        status=0
        "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$limit" "$@" 2>"$err" || status=$?
        if ((status == 0)) || ! grep -q "Could not get lock" "$err" || ((waited >= limit)); then
            cat "$err" >&2
            rm -f "$err"
            return "$status"
        fi
        if ((waited == 0)); then
            echo "Another apt or dpkg is running ($(grep -m1 -o 'held by process [0-9]* ([^)]*)' "$err" || echo 'its lock is held'));" \
                 "waiting for it to finish (at most $((limit / 60)) minutes)..." >&2
        fi
        sleep 5
        waited=$((waited + 5))
    done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
if [[ "$want" == all || "$want" == fuzz ]]; then
    install_npm
fi
