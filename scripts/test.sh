#!/usr/bin/env bash
# Builds kx_desc and its tests and runs them all.
#   scripts/test.sh              warnings shown, tests in build/
#   scripts/test.sh --werror     warnings are errors
#   scripts/test.sh --sanitize   AddressSanitizer and UBSan, in build-sanitize/
#   scripts/test.sh --scalar     the fast paths as plain C++, in build-plain/
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=()
for arg in "$@"; do
  case "$arg" in
    --werror) options+=(-DKX_WERROR=ON) ;;
    --sanitize) dir=build-sanitize; options+=(-DKX_SANITIZE=ON) ;;
    --scalar) dir=build-plain; options+=(-DKX_SCALAR=ON) ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
# The plain build builds the bench too, so that its code follows the
# code it measures (it runs only from scripts/bench.sh).
[ "$dir" = build ] && options+=(-DKX_BUILD_BENCHMARKS=ON)
bash scripts/build.sh "$dir" "${options[@]}"
status=0
# The install test installs into a scratch prefix; the build's own list of
# installed files, which the README's uninstall reads, must come out of
# the tests as it went in.
manifest="$dir/install_manifest.txt"
before=$(cat "$manifest" 2>/dev/null || echo "(none)")
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=$?
if [ "$(cat "$manifest" 2>/dev/null || echo "(none)")" != "$before" ]; then
  echo "the tests changed $manifest"
  status=1
fi
bash scripts/skipped.sh "$dir"
exit "$status"
