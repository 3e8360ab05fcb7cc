#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each one for SECONDS (default 60), FUZZ_PARALLEL (default 2) at a time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]      e.g. scripts/fuzz.sh 600 tilemap scene
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and grows a working corpus in
# build/fuzz/corpus/<target>/ (the seeds in the repository stay small). A crash, leak, hang or
# sanitizer report leaves its input in build/fuzz/findings/<target>/; mend the fault, then copy the
# input into fuzz/corpus/<target>/ so that ./test.sh replays it from then on. Exits 1 when any
# target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

SECONDS_EACH=${1:-60}
shift || true
PARALLEL=${FUZZ_PARALLEL:-2}
BUILD=build/fuzz

declare -A ENTRY=(
  [table_plain]=TablePlain [table_enciphered]=TableEnciphered [template]=Template [scene]=Scene
  [tilemap]=TileMap [record_values]=RecordValues [settings]=SettingsFile [archive_index]=ArchiveIndex)
ALL=(table_plain table_enciphered template scene tilemap record_values settings archive_index)
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL[@]}")

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCB_FUZZ=ON -DCB_SANITIZE=OFF -DCB_BUILD_TESTS=OFF \
  -DCB_BUILD_BENCH=OFF >/dev/null
binaries=()
for t in "${TARGETS[@]}"; do
  [ -n "${ENTRY[$t]:-}" ] || { echo "fuzz: no target '$t' (targets: ${ALL[*]})"; exit 2; }
  binaries+=("fuzz_${ENTRY[$t]}")
done
cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-6}" --target "${binaries[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run() {
  local t=$1 bin="$BUILD/fuzz_${ENTRY[$1]}"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t"
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # A generous time limit: on a loaded machine a 10 s limit reports inputs that take 0.2 s alone.
  "$bin" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$BUILD/findings/$t/" \
    "$BUILD/corpus/$t" "fuzz/corpus/$t" >"$BUILD/$t.log" 2>&1 || true
}

running=0
for t in "${TARGETS[@]}"; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

found=0
printf '%-18s %12s %10s %8s %8s  %s\n' target runs exec/s cov corpus "findings (slow inputs)"
for t in "${TARGETS[@]}"; do
  log="$BUILD/$t.log"
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  speed=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo "?")
  corpus=$(find "$BUILD/corpus/$t" -type f | wc -l)
  # crash-, leak-, timeout- and oom- files are findings; slow-unit- files only say an input was slow.
  findings=$(find "$BUILD/findings/$t" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$BUILD/findings/$t" -type f -name 'slow-unit-*' | wc -l)
  [ "$findings" -eq 0 ] || found=1
  printf '%-18s %12s %10s %8s %8s  %s\n' "$t" "$runs" "$speed" "$cov" "$corpus" "$findings ($slow)"
done
exit "$found"
