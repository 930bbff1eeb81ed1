#!/usr/bin/env bash
# Builds the fuzz targets of the file loaders and the daemon (clang, ASan and
# UBSan) into build-fuzz/ (or $SCOPIX_FUZZ_BUILD_DIR), replays every committed
# corpus, then fuzzes each target for a short time. Any crash, sanitizer
# report or slow input fails the run; its input is kept under
# build-fuzz/fuzz-crashes/<target>/ and printed in base64 for the log.
#
#   SCOPIX_FUZZ_SECONDS  fuzzing time per target (default 10; 0 only replays)
#   SCOPIX_FUZZ_TIMEOUT  seconds one input may take (default 5)
#   SCOPIX_FUZZ_ONLY     a target name: only that one
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCOPIX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${SCOPIX_FUZZ_SECONDS:-10}"
timeout="${SCOPIX_FUZZ_TIMEOUT:-5}"

shopt -s nullglob

# Only the targets and what they link are built. Tests stay configured (not
# built): some folders set up their test targets unconditionally.
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" "${gen[@]}" -DSCOPIX_FUZZ=ON \
    -DSCOPIX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  cmake -S "$root" -B "$build" -DSCOPIX_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$build" --target scopix_fuzz -j "${SCOPIX_JOBS:-$(nproc)}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
opts=(-timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1)

failed=()
# The report and the input of a failed run, for a log that is all CI keeps.
report() {
  local name="$1" log="$2" crashes="$3" replay="${4:-}"
  echo "!! $name failed; its output ends:"
  tail -n 60 "$log" | sed 's/^/   /'
  # A replayed input is a file of its own; fuzzing keeps what it made.
  if [ -n "$replay" ]; then
    grep '^Running: ' "$log" | tail -n 1 | sed 's/^Running: /!! the input replayed last: /' || true
  fi
  # Only what this run kept; inputs of earlier runs stay beside them.
  for f in $(find "$crashes" -type f -newer "$work/started" | sort); do
    echo "!! input kept: $f ($(stat -c %s "$f") bytes)"
    if [ "$(stat -c %s "$f")" -le 65536 ]; then
      echo "   base64:"
      base64 -w 100 "$f" | sed 's/^/   /'
    fi
  done
  failed+=("$name")
}

while IFS=$'\t' read -r name bin corpus seeds; do
  [ -n "$name" ] || continue
  if [ -n "${SCOPIX_FUZZ_ONLY:-}" ] && [ "$name" != "$SCOPIX_FUZZ_ONLY" ]; then continue; fi
  work="$build/fuzz-work/$name"
  crashes="$build/fuzz-crashes/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$work/corpus" "$crashes" "$(dirname "$log")"
  rm -rf "$work/seeds" && mkdir -p "$work/seeds"
  touch "$work/started"
  if [ "$seeds" = "@written" ]; then
    SCOPIX_FUZZ_WRITE_SEEDS="$work/seeds" "$bin" >/dev/null 2>&1
  elif [ -n "$seeds" ]; then
    IFS='|' read -r -a files <<<"$seeds"
    cp "${files[@]}" "$work/seeds/"
  fi

  inputs=("$work/seeds"/*)
  if [ -d "$corpus" ]; then
    for f in "$corpus"/*; do [ -f "$f" ] && inputs+=("$f"); done
  fi
  echo "== $name: replaying ${#inputs[@]} inputs (seeds and $(basename "$(dirname "$corpus")")/$(basename "$corpus"))"
  if ! (cd "$work" && "$bin" "${opts[@]}" -artifact_prefix="$crashes/" "${inputs[@]}") >"$log" 2>&1; then
    report "$name" "$log" "$crashes" replay
    continue
  fi
  [ "$seconds" -gt 0 ] || continue

  echo "== $name: fuzzing for ${seconds}s"
  # New inputs go to the first folder, which stays in the build tree.
  dirs=("$work/corpus" "$work/seeds")
  if [ -d "$corpus" ]; then dirs+=("$corpus"); fi
  if (cd "$work" && "$bin" "${opts[@]}" -max_total_time="$seconds" -artifact_prefix="$crashes/" \
    "${dirs[@]}") >>"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$log" | tail -n 1 | sed 's/^/   /'
  else
    report "$name" "$log" "$crashes"
  fi
done <"$build/fuzz/targets.tsv"

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing failed: ${failed[*]}"
  echo "Once the fault is mended, add the kept input to the target's fuzz/corpus folder."
  exit 1
fi
echo "Fuzzing passed."
