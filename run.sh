#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumitera. Extra arguments go to the app.
#   ./run.sh --web [--port N] [--host ADDR]   builds the browser version and serves it
set -euo pipefail
cd "$(dirname "$0")"
if [[ "${1:-}" == "--web" ]]; then
    shift
    tools/install-deps.sh --web
    tools/web.sh build
    exec tools/web.sh serve "$@"
fi
tools/install-deps.sh --app
cmake --preset default >/dev/null
cmake --build --preset default --target lumitera -j"$(nproc)"
exec build/default/lumitera "$@"
