#!/usr/bin/env bash
# Builds kx_desc and its tests and runs them all.
#   scripts/test.sh              warnings shown, tests in build/
#   scripts/test.sh --werror     warnings are errors
#   scripts/test.sh --sanitize   AddressSanitizer and UBSan, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=()
for arg in "$@"; do
  case "$arg" in
    --werror) options+=(-DKX_WERROR=ON) ;;
    --sanitize) dir=build-sanitize; options+=(-DKX_SANITIZE=ON) ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
bash scripts/build.sh "$dir" "${options[@]}"
status=0
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
bash scripts/skipped.sh "$dir"
exit "$status"
