#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumitera. Extra arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target lumitera -j"$(nproc)"
exec build/default/lumitera "$@"
