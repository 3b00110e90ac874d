#!/usr/bin/env bash
# Builds the two programs and runs them on a scratch copy of the example
# suite: the areas and the preview of the list first, then a dry run, the
# run itself, and the areas after it. The committed example files are not
# touched; the build's own output goes to build-example/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --programs-only
dir=build-example
mkdir -p "$dir"
if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKX_BUILD_TESTS=OFF &&
       cmake --build "$dir" -j "$(nproc)" --target kx_desc kx_areas; } \
     > "$dir/build.log" 2>&1; then
  cat "$dir/build.log"
  echo "the build failed; its output is above and in $dir/build.log"
  exit 1
fi
scratch=$dir/example-run
rm -rf "$scratch"
mkdir -p "$scratch"
cp -r examples/suite examples/FILEBONE.NA "$scratch"/
export KESTRIX="$PWD/$scratch/suite"
run() {
  echo
  echo "== $* =="
  (cd "$scratch" && "$@")
}

run ../kx_areas
run ../kx_areas FILEBONE.NA
run ../kx_desc --dry-run
status=0
run ../kx_desc || status=$?
echo
echo "== kx_desc exit code: $status =="
run ../kx_areas
exit "$status"
