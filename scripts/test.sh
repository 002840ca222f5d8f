#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --fuzz
# Includes look only down the layers; checked before anything is built.
python3 scripts/check_layers.py
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLABLYN_SANITIZE=ON -DLABLYN_TESTS=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
cd build-test
# No case is run again: one that fails once on a busy machine is a fault to fix.
ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"
