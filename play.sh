#!/usr/bin/env bash
# Installs what is missing, builds and starts the game. Options go to the game (--help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
exec ./build/reefguard "$@"
