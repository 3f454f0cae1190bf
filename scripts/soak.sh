#!/bin/sh
# The soak of the whole game under random input in an AddressSanitizer build (build-asan):
#   scripts/soak.sh [seconds] [seed]      (default 600 s, seed 1)
# Fails on a crash, a hang (no frame for 30 s), a run stuck before every activity, a leak or a
# sanitizer report; prints the figures.
set -e
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-600}
SEED=${2:-1}
cmake -S . -B build-asan -DBM_ASAN=ON -DCMAKE_BUILD_TYPE=Debug -DBM_TESTS=ON >/dev/null
cmake --build build-asan -j4 --target game_soak
exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS=suppressions="$PWD/scripts/soak_lsan.supp" \
    build-asan/tests/game_soak "$SECONDS_TO_RUN" "$SEED"
