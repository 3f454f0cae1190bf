#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds everything and runs every test
# (labels unit, gl and e2e; the gl and e2e tests use SDL's offscreen video driver), then runs
# them again under AddressSanitizer + UndefinedBehaviorSanitizer, and the threaded tests (the
# music streamer, the mixer, the random generator) under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 4)"
bash "$here/scripts/setup.sh"

echo "== Release build and every test"
bash "$here/scripts/build.sh" -DBM_TESTS=ON -DBM_WERROR=ON
(cd "$here/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DBM_ASAN=ON -DBM_TESTS=ON >/dev/null
cmake --build "$here/build-asan" -j "$jobs"
# The level checker plays every level of the table in every game mode in the Release pass above;
# here its entries (level_checker_*) play every level once, with a single seed, in relaxed play.
(cd "$here/build-asan" && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== ThreadSanitizer"
threaded="sound_music_test mixer_test sound_effects_test system_test gfx_image_test"
cmake -S "$here" -B "$here/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DBM_TSAN=ON -DBM_TESTS=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$here/build-tsan" -j "$jobs" --target $threaded
(cd "$here/build-tsan" && ctest --output-on-failure -j "$jobs" --timeout 300 -R "^(${threaded// /|})\$")
