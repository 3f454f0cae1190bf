#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds everything and runs every test
# (labels unit, gl and e2e; the gl and e2e tests use SDL's offscreen video driver).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DBM_TESTS=ON
cd "$here/build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 4)" --timeout 300
