#!/usr/bin/env bash
# The project's two set-up commands:
#   bash tools/vexora.sh run    install what is missing, build (Release) and start Vexora on the bundled sample
#   bash tools/vexora.sh test   install what is missing, build with AddressSanitizer + UBSan and run every test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

bash tools/install-deps.sh
jobs=$(nproc)

if [ "$mode" = test ]; then
  cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXORA_SANITIZE=ON -DVEXORA_BENCH=OFF
  cmake --build build/ci -j "$jobs"
  ctest --test-dir build/ci --output-on-failure -j "$jobs"
  exit 0
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
exec build/release/application/Vexora "$PWD/resources/samples/sample.jpg"
