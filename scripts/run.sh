#!/usr/bin/env bash
# Builds a release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLABLYN_TESTS=OFF >/dev/null
cmake --build build
exec build/bin/lablyn "$@"
