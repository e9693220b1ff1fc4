#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
preset=default
if [[ "${CI:-}" == "true" ]]; then
    preset=ci
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
