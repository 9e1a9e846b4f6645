#!/usr/bin/env bash
# Runs one libFuzzer harness of a build tree for SECONDS on its seeds, on the reproducers of mended findings
# (fuzz/corpus/<harness>/) and on what earlier runs grew.
#
# usage: fuzz/run_harness.sh check|explore BUILD HARNESS SECONDS
#   check    the test run (CTest): a fresh corpus, the first finding ends the run and fails it; output to stdout
#            (picture_memory runs its seeds and reproducers only)
#   explore  run.sh's run: one worker that goes on after a finding and keeps the corpus it grows in
#            BUILD/corpus/<harness>/; output in BUILD/logs/<harness>.log, and one line of executions and findings
# BUILD is the tree the harness was built in (the harnesses and their seeds are in BUILD/fuzz/); findings are
# written to BUILD/findings/<harness>/. HARNESS is named without "_fuzzer".
set -euo pipefail

if [ $# -ne 4 ] || { [ "$1" != check ] && [ "$1" != explore ]; }; then
  echo "usage: $0 check|explore BUILD HARNESS SECONDS" >&2
  exit 2
fi
mode=$1 build=$2 h=$3 seconds=$4
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
findings=$build/findings/$h scratch=$build/tmp/$h
rm -rf "$scratch"
mkdir -p "$findings" "$scratch/home" "$build/fuzz/seeds/$h"
trap 'rm -rf "$scratch"' EXIT

if [ "$mode" = check ]; then
  corpus=$scratch/corpus
else
  corpus=$build/corpus/$h
fi
mkdir -p "$corpus"
# New inputs go to the first folder.
inputs=("$corpus" "$build/fuzz/seeds/$h")
if [ -d "$root/fuzz/corpus/$h" ]; then inputs+=("$root/fuzz/corpus/$h"); fi

# Texts the JSON readers take get its tokens; the plain JSON, preset and .3dl readers stay on short inputs,
# which their large seeds (a whole plug-in preset, a 17-edge lattice) would otherwise slow to a crawl.
options=()
case $h in json | preset_document | lut_document | plugin_preset) options+=(-dict="$root/fuzz/json.dict") ;; esac
case $h in json | preset_document | lut_3dl) options+=(-max_len=8192) ;; esac
if [ "$mode" = check ] && [ "$h" = picture_memory ]; then
  # FreeImage's many decoders, which are not ours to mend, fail on new inputs within seconds: the test runs this
  # harness on its seeds and the reproducers only, and leaves finding more to run.sh.
  options+=(-runs=0)
else
  options+=(-max_total_time="$seconds")
fi
if [ "$mode" = explore ]; then
  options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

# The harness's files, settings and registry stay in its scratch folder; LibRaw's OpenMP workers wait without
# spinning.
run() {
  TMPDIR=$scratch HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share \
    XDG_CACHE_HOME=$scratch/home/.cache VEXORA_REGISTRY_ROOT=$scratch/registry \
    OMP_WAIT_POLICY=PASSIVE QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/${h}_fuzzer" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=3 \
    -artifact_prefix="$findings/" "${options[@]}" "${inputs[@]}"
}

if [ "$mode" = check ]; then
  run
  exit
fi

mkdir -p "$build/logs"
run >"$build/logs/$h.log" 2>&1 || true
executions=$(grep -o '^#[0-9]*' "$build/logs/$h.log" | tail -n 1 | tr -d '#')
echo "$h: ${executions:-0} executions in ${seconds} s, $(find "$findings" -type f | wc -l) findings"
