#!/usr/bin/env bash
# Installs the Debian packages Chainblaze needs to build, test and run.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config zip unzip
  # window, input, renderer, audio and their companions
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  # trigger geometry
  libbox2d-dev
  # data formats, archive, store
  nlohmann-json3-dev libzip-dev libsqlite3-dev sqlite3
  # telemetry, table cipher, text formatting
  libcurl4-openssl-dev nettle-dev libfmt-dev
  # certificate roots for https, and openssl for the https test server
  ca-certificates openssl
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and its sanitizers
  clang libclang-rt-dev
  # source formatting check (scripts/check-format.sh, version 14)
  clang-format
  # assets: font, SVG rasteriser
  fonts-wqy-microhei librsvg2-bin
  # layout generators of UI templates (scripts/make_shop_template.py)
  python3
  # display for screenshot tests
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
