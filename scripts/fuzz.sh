#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz for a while:
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
# Builds the libFuzzer programs with clang in build-fuzz (AddressSanitizer,
# UndefinedBehaviorSanitizer, assertions on). Inputs that reach new code go to
# build-fuzz/corpus/TARGET; a finding is written to build-fuzz/findings/ and
# ends the run. The seeds in tests/fuzz/seeds/TARGET are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=$(ls tests/fuzz/seeds)
if [ $# -lt 1 ] || [ ! -d "tests/fuzz/seeds/$1" ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]" >&2
  echo "targets:" $targets >&2
  exit 2
fi
target=$1
seconds=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
scripts/deps.sh --fuzz
mkdir -p build-fuzz
# Several targets may run at once: one of them builds at a time.
(
  flock 9
  if [ ! -f build-fuzz/CMakeCache.txt ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DLABLYN_FUZZ=ON -DLABLYN_TESTS=ON >/dev/null
  fi
  cmake --build build-fuzz --target "fuzz_$target"
) 9>build-fuzz/.build-lock
corpus=build-fuzz/corpus/$target
mkdir -p "$corpus" build-fuzz/findings
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"
exec "build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" "$@" "$corpus" "tests/fuzz/seeds/$target"
