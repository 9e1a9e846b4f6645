#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (GCC, -O1 -g) in build/tsan and runs the threaded ones under it, at most
# TSAN_JOBS (default 4) at once, one test per process as CTest runs them. Every report of every process (the
# tests, and the programs they start: the simulated hosts, Vexora) lands in build/tsan/tsan-reports/; the run
# ends with one entry per distinct report. Exit status 1 when a report is left (tsan/suppressions.txt names only
# libraries built without the sanitizer), 2 when a test failed, else 0.
#
# usage: tsan/run.sh [--all | --plugin-side | CTEST_REGEX]
#   (none)         the threaded suites listed below
#   --plugin-side  only the plug-in side's threaded suites, building only what they need (the quick form)
#   --all          every test
#   CTEST_REGEX    the tests whose names match it, e.g. '^thread_pool\.'
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/tsan
jobs=${TSAN_JOBS:-4}

# The suites whose code starts threads. The toolkit and the program: the thread object and the pool, the striped
# processing and every kernel on it (the counts/ suites run each over 1 to 64 workers), the windowed operations,
# the SIMD probe's signal handler, the camera RAW loader (LibRaw decodes on OpenMP's threads), the ExifTool worker
# and what waits on it (tag reads at load and save, the image area), the console capture, the log and the message
# handler from several threads, the program's renders, display copies and their histogram, the fader's decodes
# ahead.
toolkit_suites=(
  thread thread_pool image_threaded_process 'counts/[a-z_]+' blur_box blur_transparent_adjacent
  shrink_from_transparent shadow_artificial image_rotation image_scaling fill fill_row orientation tone gamma
  adjust_black_white average_color simd_support raw_loader ExiftoolWorker ExiftoolReal exif_loading
  exif_loading_files exif_loading_plain ImageSave ImageSaveReal image_saving image_area copy_streambuf
  application_log console_capture message_handler_test termination_signals render_through_lut display_copy
  display_lut result_histogram main_window_histogram main_window_shown fader graphics_view
)
# The plug-in side: the parallel rows, the published LUT, the cone effect rebuilt while it renders, the editor's
# image preview and loop step, the kit's threads, both modules in their simulated hosts (ae_host with --threads,
# ps_host's Start) and the host programs themselves; and the test binaries that hold them.
plugin_suites=(
  parallel_rows view published_lut vexora vexora_ui image_preview headless_display timers
  aex_frame_rendering aex_entry_point aex_editor_dialog aex_host_preview document_pixels filter_entry
  ps_host_interface ae_host_program ps_host_program host_programs ae_simulated_host
)
plugin_targets=(plugin_framework_tests plugin_vexora_tests plugin_aex_tests plugin_8bf_tests host_tools_tests
  plugin_editor_controls_tests platform_vstgui_tests)

suites_regex() { echo "^($(IFS='|'; echo "$*"))\\."; }
targets=()
case ${1:-} in
  --all) selection=() ;;
  --plugin-side)
    selection=(-R "$(suites_regex "${plugin_suites[@]}")")
    targets=(--target "${plugin_targets[@]}")
    ;;
  "") selection=(-R "$(suites_regex "${toolkit_suites[@]}" "${plugin_suites[@]}")") ;;
  *) selection=(-R "$1") ;;
esac

# The project's packages; GCC's ThreadSanitizer runtime comes with the compiler (libtsan2), asked for all the same.
bash "$root/tools/install-deps.sh"
if ! dpkg-query -W -f='${Status}' libtsan2 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends libtsan2
fi

export CCACHE_BASEDIR=$root
started=$(date +%s)
# The compiler through the environment: it counts only when the tree is first configured, where a changed
# CMAKE_CXX_COMPILER would make CMake drop the whole cache, this script's options with it.
CC=gcc CXX=g++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXORA_TSAN=ON -DVEXORA_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
grep -q '^VEXORA_TSAN:BOOL=ON' "$build/CMakeCache.txt" || { echo "$build is not a ThreadSanitizer build" >&2; exit 2; }
built=$(date +%s)

reports=$build/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
# A report per distinct race and process (the sanitizer's own deduplication), the second stack of a lock-order
# inversion too; the run goes on after a report, and a test's exit status stays its own: races are judged from
# the reports, in every process the tests start.
# What the libraries built without the sanitizer (Qt, GLib, fontconfig, FreeImage, LibRaw, ...) do to memory
# through the calls it intercepts is ignored, their synchronisation through those calls (pthread mutexes and
# condition variables, as QThread::wait uses them) still counts; see README.md.
export TSAN_OPTIONS="suppressions=$root/tsan/suppressions.txt ignore_noninstrumented_modules=1 halt_on_error=0 \
second_deadlock_stack=1 exitcode=0 history_size=4 log_path=$reports/report"
tests_status=0
ctest --test-dir "$build" "${selection[@]}" -E '^simd_kernels_emulated' -j "$jobs" --timeout 900 \
  --output-on-failure >"$build/tsan-ctest.log" 2>&1 || tests_status=$?
finished=$(date +%s)
grep -E '^[0-9]+% tests passed|^\s+[0-9]+ - .*\((Failed|Timeout|Exception|SEGFAULT|Subprocess aborted)' \
  "$build/tsan-ctest.log" || true

echo "Build $((built - started)) s, tests $((finished - built)) s; CTest's log: $build/tsan-ctest.log"
report_status=0
/usr/bin/python3 "$root/tsan/report.py" "$root" "$build" "$reports" || report_status=$?
if [ $report_status -ne 0 ]; then
  exit 1
fi
if [ $tests_status -ne 0 ]; then
  echo "Tests failed under ThreadSanitizer (see the log above); no race reported." >&2
  exit 2
fi
