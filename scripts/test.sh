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
# Loopback timing tests can miss a bound on a machine busy with other work; a
# case that fails is run again (up to three times in all) before the run fails.
ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:3 "$@"
