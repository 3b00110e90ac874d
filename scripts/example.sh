#!/usr/bin/env bash
# Builds kx_desc and runs it on a scratch copy of the example suite, showing
# the areas before and after. The committed example files are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
scratch=build/example-run
rm -rf "$scratch"
mkdir -p "$scratch"
cp -r examples/suite examples/FILEBONE.NA "$scratch"/
export KESTRIX="$PWD/$scratch/suite"

echo "== Areas before =="
build/kx_areas
echo
echo "== kx_desc =="
status=0
(cd "$scratch" && ../kx_desc) || status=$?
echo
echo "== kx_desc exit code: $status =="
echo
echo "== Areas after =="
build/kx_areas
exit "$status"
