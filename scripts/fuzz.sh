#!/usr/bin/env bash
# Fuzzes each target for SECONDS (default 600) on a corpus seeded from content/ and the
# committed corpus (tests/fuzz/corpus/); what a run finds is left in
# build-sanitize/fuzz/<target>/ as crash-* files, to be added to the committed corpus once fixed.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --replay     runs every seed and corpus file once (built by test_sanitized.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
all_targets=(fuzz_scene fuzz_feed fuzz_input_map fuzz_settings)

seeds_of() {
  case "$1" in
    fuzz_scene) ls content/scenes/*.json content/templates/*.json ;;
    fuzz_feed) ls content/promo/*.xml ;;
    fuzz_input_map) ls content/config/input.json ;;
    fuzz_settings) ls content/config/*.json ;;
  esac
  find "tests/fuzz/corpus/$1" -type f
}

if [ "${1:-}" = "--replay" ]; then
  for target in "${all_targets[@]}"; do
    mapfile -t inputs < <(seeds_of "$target")
    echo "Replaying ${#inputs[@]} inputs through $target"
    "build-sanitize/tests/fuzz/$target" "${inputs[@]}" 2>"build-sanitize/$target-replay.log" ||
      { tail -n 40 "build-sanitize/$target-replay.log"; exit 1; }
  done
  exit 0
fi

seconds="${1:-600}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")

scripts/setup.sh --sanitizers >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DREEFGUARD_SANITIZE=ON -DREEFGUARD_FUZZ=ON >/dev/null
cmake --build build-sanitize -j"${JOBS:-$(nproc)}" --target fuzzers
source scripts/sanitizer_env.sh

status=0
for target in "${targets[@]}"; do
  work="build-sanitize/fuzz/$target"
  mkdir -p "$work/corpus"
  seeds_of "$target" | xargs -r cp -n -t "$work/corpus/"
  echo "== $target for ${seconds}s"
  if ! (cd "$work" && "../../tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=1 corpus 2>fuzz.log); then
    status=1
    echo "$target found a fault: see $work/fuzz.log and $work/crash-*"
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|cov:" "$work/fuzz.log" | tail -n 3 || true
done
exit $status
