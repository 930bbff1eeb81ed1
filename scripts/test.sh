#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest,
# then replays the fuzz corpora and fuzzes each loader for a few seconds
# (scripts/fuzz.sh). In CI a pass between them runs the tests under
# AddressSanitizer/UBSan.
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
fi

echo "== fuzz targets =="
bash "$root/scripts/fuzz.sh"
