#!/usr/bin/env bash
# The project's set-up commands:
#   bash tools/vexora.sh run      install what is missing, build Vexora (Release) and start it on the bundled sample
#   bash tools/vexora.sh test     install what is missing, build with clang, AddressSanitizer + UBSan and the fuzz
#                                 harnesses, and run every test (the harnesses briefly on their seeds among them)
#   bash tools/vexora.sh plugins  install what is missing, build the plug-ins, the simulated hosts and
#                                 effect_setup into the same Release tree as run
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  run|test|plugins) ;;
  *) echo "usage: $0 run|test|plugins" >&2; exit 2 ;;
esac

bash tools/install-deps.sh
jobs=$(nproc)

if [ "$mode" = test ]; then
  # A tree configured with another compiler is made afresh: CMake would drop the options below with its cache.
  if [ -f build/ci/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' build/ci/CMakeCache.txt; then
    rm -rf build/ci
  fi
  cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVEXORA_SANITIZE=ON -DVEXORA_FUZZ=ON -DVEXORA_BENCH=OFF
  cmake --build build/ci -j "$jobs"
  ctest --test-dir build/ci --output-on-failure -j "$jobs"
  exit 0
fi

# run and plugins share one Release tree and build only the targets asked for (and what they depend on), so
# neither waits for the tests or the benchmarks.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXORA_TESTS=OFF -DVEXORA_BENCH=OFF

if [ "$mode" = plugins ]; then
  targets=(vexora_aex vexora_8bf ae_host ps_host effect_setup)
  cmake --build build/release -j "$jobs" --target "${targets[@]}"
  echo "Built:"
  find build/release -type f \( -name Vexora.aex -o -name Vexora.8bf -o -name ae_host -o -name ps_host \
    -o -name effect_setup \) -print | sort
  exit 0
fi

cmake --build build/release -j "$jobs" --target Vexora
exec build/release/application/Vexora "$PWD/resources/samples/sample.jpg"
