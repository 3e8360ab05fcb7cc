#!/usr/bin/env bash
# Installs what is missing, builds Release with the resource archive and starts the game.
# Without a display it plays one headless battle by itself and prints its report.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
BUILD=build/release
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DCB_BUILD_TESTS=OFF -DCB_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target chainblaze archive
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running a headless battle."
  report="$(mktemp --suffix=.json)"
  "$BUILD/chainblaze" --headless --autoplay --stage 1 --max-frames 72000 --report "$report" "$@"
  cat "$report"; echo
  rm -f "$report"
else
  exec "$BUILD/chainblaze" "$@"
fi
