#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; lists the files that drift and fails if any does.
# Uses the clang-format that scripts/deps.sh installs (Debian's clang-format, version 14): other
# versions format some constructs differently, so the check refuses to run with them.
#   scripts/check-format.sh          check every tracked source
#   scripts/check-format.sh --fix    format the drifting files in place
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check-format: $CLANG_FORMAT not found (scripts/deps.sh installs it)" >&2
  exit 2
fi
version=$("$CLANG_FORMAT" --version | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p')
if [ "$version" != "14" ]; then
  echo "check-format: clang-format 14 is needed, found '${version:-unknown}'" >&2
  exit 2
fi

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; fi

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' \
  'bench/*.h' 'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
drift=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$CLANG_FORMAT" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then drift+=("$f"); fi
done

if [ ${#drift[@]} -eq 0 ]; then exit 0; fi
if [ $fix -eq 1 ]; then
  "$CLANG_FORMAT" --style=file -i "${drift[@]}"
  echo "check-format: formatted ${#drift[@]} files"
  exit 0
fi
echo "check-format: ${#drift[@]} files differ from .clang-format (scripts/check-format.sh --fix formats them):" >&2
printf '  %s\n' "${drift[@]}" >&2
exit 1
