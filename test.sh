#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: in the normal build (and the game
# installed into a temporary prefix and run from there), then under the address and
# undefined-behaviour sanitizers with clang (with the fuzz corpora replayed).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --sanitizers
ctest --test-dir build --output-on-failure -j"${JOBS:-$(nproc)}"
scripts/test_install.sh
scripts/test_sanitized.sh
