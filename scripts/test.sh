#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest,
# then replays the fuzz corpora and fuzzes each loader for a few seconds
# (scripts/fuzz.sh). In CI passes between them run the tests under
# AddressSanitizer/UBSan and the threaded tests (the playback worker) under
# ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

SCOPIX_BUILD_DIR="$root/build" bash "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j "$(nproc)")

if [ "${CI:-}" = "true" ] || [ "${SCOPIX_SANITIZE:-}" = "1" ]; then
  echo "== tests under AddressSanitizer/UBSan =="
  SCOPIX_BUILD_DIR="$root/build-asan" bash "$root/scripts/build.sh" \
    -DSCOPIX_SANITIZE=ON -DSCOPIX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j "$(nproc)")
  echo "== threaded tests under ThreadSanitizer =="
  # Qt itself is not instrumented: only the tests whose threads share data
  # with the program's own code through its own locks run here.
  tsan="$root/build-tsan"
  gen=()
  if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
  if [ ! -f "$tsan/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$tsan" "${gen[@]}" -DSCOPIX_SANITIZE_THREAD=ON -DSCOPIX_BUILD_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=Debug
  fi
  cmake --build "$tsan" -j "${SCOPIX_JOBS:-$(nproc)}" --target playback_tests
  (cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
    ctest --output-on-failure --no-tests=error -R '^playback_tests$')
fi

echo "== fuzz targets =="
bash "$root/scripts/fuzz.sh"
