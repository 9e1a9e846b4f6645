#!/usr/bin/env bash
# Builds the libFuzzer harnesses and their seeds with clang, ASan and UBSan in build/fuzz and runs each for a
# while (fuzz/run_harness.sh), at most FUZZ_JOBS (default 4) at once. Findings land in build/fuzz/findings/<harness>/,
# logs in build/fuzz/logs/.
#
# usage: fuzz/run.sh [SECONDS] [HARNESS...]      (default 60 seconds, every harness; names without "_fuzzer")
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=$root/build/fuzz
jobs=${FUZZ_JOBS:-4}

bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVEXORA_SANITIZE=ON -DVEXORA_FUZZ=ON -DVEXORA_TESTS=OFF -DVEXORA_BENCH=OFF >/dev/null
cmake --build "$build" -j3 --target fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for f in "$build"/fuzz/*_fuzzer; do
    name=$(basename "$f")
    harnesses+=("${name%_fuzzer}")
  done
fi

printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash "$root/fuzz/run_harness.sh" explore "$build" {} "$seconds"
