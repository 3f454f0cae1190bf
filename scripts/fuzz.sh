#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*.cpp) with clang into build-fuzz/ and runs each for the
# given number of seconds (default 30) on a copy of its seed corpus (fuzz/corpus/<name>/), so
# the seeds in the tree stay as they are. Inputs grow up to 256 KB (BM_FUZZ_MAX_LEN), far past
# the few KB of our own files, where the readers' bounds and their slow paths live. Exits
# non-zero when a target does not build or any run finds a crash, a leak or a hang; the failing
# inputs are kept under build-fuzz/artifacts/. The last lines sum up each target's executions.
#   scripts/fuzz.sh [seconds] [name ...]        BM_FUZZ_BUILD=<folder> picks another build folder
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [seconds] [name ...]" >&2; exit 2 ;;
esac
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: needs clang (apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi
build="${BM_FUZZ_BUILD:-$here/build-fuzz}"
jobs="${BM_FUZZ_JOBS:-4}"
maxlen="${BM_FUZZ_MAX_LEN:-262144}"

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for src in "$here"/fuzz/*.cpp; do
    [ -e "$src" ] || continue
    n="$(basename "$src" .cpp)"
    names+=("$n")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $here/fuzz" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBM_FUZZ=ON -DBM_TESTS=OFF >/dev/null || exit 1

status=0
built=()
for n in "${names[@]}"; do
  if cmake --build "$build" -j "$jobs" --target "fuzz_$n"; then
    built+=("$n")
  else
    echo "fuzz.sh: fuzz_$n does not build" >&2
    status=1
  fi
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
summary=()
for n in "${built[@]}"; do
  work="$build/corpus-run/$n"
  artifacts="$build/artifacts/$n/"
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  if [ -d "$here/fuzz/corpus/$n" ]; then
    cp -R "$here/fuzz/corpus/$n/." "$work/"
  fi
  echo "== fuzz_$n: ${seconds}s"
  "$build/fuzz/fuzz_$n" -max_total_time="$seconds" -max_len="$maxlen" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$work" >"$build/fuzz_$n.log" 2>&1
  rc=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$n.log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/fuzz_$n.log")"
  rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$build/fuzz_$n.log")"
  if [ $rc -eq 0 ]; then
    summary+=("ok      fuzz_$n: ${runs:-?} runs, ${rate:-?} a second, peak ${rss:-?} MB")
  else
    summary+=("FAILED  fuzz_$n (exit $rc, log $build/fuzz_$n.log, inputs in $artifacts)")
    tail -n 40 "$build/fuzz_$n.log" >&2
    status=1
  fi
done

echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
exit $status
