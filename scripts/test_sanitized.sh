#!/usr/bin/env bash
# Builds the tests with clang under AddressSanitizer and UndefinedBehaviorSanitizer, runs the
# whole suite, and replays every fuzz target's corpus once (the bad files found so far).
# Expects scripts/setup.sh --sanitizers to have run.
set -euo pipefail
cd "$(dirname "$0")/.."

CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DREEFGUARD_SANITIZE=ON -DREEFGUARD_FUZZ=ON >/dev/null
cmake --build build-sanitize -j"${JOBS:-$(nproc)}" --target host_tests game_tests reefguard fuzzers

source scripts/sanitizer_env.sh
ctest --test-dir build-sanitize --output-on-failure -j"${JOBS:-$(nproc)}"

scripts/fuzz.sh --replay
