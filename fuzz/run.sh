#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, ASan and UBSan in build/fuzz and runs each for a while, at most
# FUZZ_JOBS (default 4) at once. Findings land in build/fuzz/findings/<harness>/, logs in build/fuzz/logs/.
#
# usage: fuzz/run.sh [SECONDS] [HARNESS...]      (default 60 seconds, every harness; names without "_fuzzer")
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=$root/build/fuzz
jobs=${FUZZ_JOBS:-4}

# The libraries come from the project's own list; the compiler and its fuzzer runtime only the fuzzers need.
bash "$root/tools/install-deps.sh"
toolchain=(clang libclang-rt-14-dev)
missing=()
for p in "${toolchain[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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

# Seeds: the program's own writers, and the camera RAW files of the loader's tests (behind the harness's flag
# byte: 0 loads as the program does, 1 the preview, 2 8-bit half size, 3 unprocessed).
seeds=$build/seeds
rm -rf "$seeds"
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/make_fuzz_seeds" "$seeds" >"$build/seeds.log" 2>&1 || { cat "$build/seeds.log"; exit 1; }
mkdir -p "$seeds/raw_stream" "$build/raw_files"
/usr/bin/python3 "$root/tests/ov_toolkit/ov/make_raw_fixtures.py" "$build/raw_files" 16 12 >/dev/null
for f in "$build"/raw_files/*.dng; do
  for flag in 0 1 2 3; do
    { printf "\\x0$flag"; cat "$f"; } >"$seeds/raw_stream/$(basename "$f" .dng)_$flag.bin"
  done
done

run_one() {
  local h=$1
  local corpus=$build/corpus/$h findings=$build/findings/$h scratch=$build/tmp/$h
  mkdir -p "$corpus" "$findings" "$scratch" "$build/logs" "$seeds/$h"
  local inputs=("$corpus" "$seeds/$h")
  if [ -d "$root/fuzz/corpus/$h" ]; then inputs+=("$root/fuzz/corpus/$h"); fi
  # Texts the JSON readers take get its tokens; the plain JSON, preset and .3dl readers stay on short inputs,
  # which their large seeds (a whole plug-in preset, a 17-edge lattice) would otherwise slow to a crawl.
  local options=()
  case $h in json | preset_document | lut_document | plugin_preset) options+=(-dict="$root/fuzz/json.dict") ;; esac
  case $h in json | preset_document | lut_3dl) options+=(-max_len=8192) ;; esac
  # One worker that goes on after a finding, so a run reports all it met; new inputs go to the first folder.
  TMPDIR=$scratch OMP_WAIT_POLICY=PASSIVE QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/${h}_fuzzer" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=3 \
    -artifact_prefix="$findings/" "${options[@]}" "${inputs[@]}" >"$build/logs/$h.log" 2>&1 || true
  rm -rf "$scratch"
  local executions
  executions=$(grep -o '^#[0-9]*' "$build/logs/$h.log" | tail -n 1 | tr -d '#')
  echo "$h: ${executions:-0} executions in ${seconds} s, $(find "$findings" -type f | wc -l) findings"
}

export -f run_one
export build seeds root seconds
printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
