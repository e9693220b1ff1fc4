#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libfontconfig-dev libx11-dev
    fonts-noto-cjk
    xvfb xauth
    libpng-dev libvorbis-dev libogg-dev
    # the browser build (tools/web.sh) and its tests in Chromium
    emscripten binaryen node-acorn nodejs libstb-dev python3-fonttools python3-brotli webp chromium
)
# Debian's npm, unless the node installed brings its own.
if ! command -v npm >/dev/null 2>&1; then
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
    install_npm
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_npm
