#!/usr/bin/env bash
# Installs the Debian packages Vexora builds, runs and tests with. Idempotent: it asks dpkg first and only
# calls apt-get when something is missing, so a second run costs seconds.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  # the test build: clang with its sanitizer and fuzzer runtimes, and llvm-symbolizer for the sanitizers' stacks
  clang libclang-rt-14-dev llvm
  # libraries
  qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libfreeimage-dev libraw-dev liblcms2-dev rapidjson-dev libfmt-dev
  libcairo2-dev libpango1.0-dev libpng-dev libxcb1-dev libx11-dev
  libxcb-randr0-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # tools the program and the tests talk to
  libimage-exiftool-perl xdg-utils
  jq python3 python3-numpy liblcms2-utils imagemagick opencolorio-tools ffmpeg pngcheck xvfb x11-utils qemu-user libraw-bin
  # the program under a real X server (xvfb above), driven and photographed as a person would use it
  xdotool xclip
  # a comma-decimal locale, for the tests that numbers stay locale-proof
  locales
  # fonts
  fonts-freefont-ttf fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
