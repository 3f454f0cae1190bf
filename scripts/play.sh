#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds the game and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DBM_TESTS=OFF
cd "$here/build/game"
exec ./brightmoor
