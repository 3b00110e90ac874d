#!/usr/bin/env bash
# Builds the two programs and runs them on a scratch copy of the example
# suite, each step shown as a user would type it, with a line on what to
# look for: the areas, the preview of the list, a dry run, the run itself
# with a backup, and the areas after it. The committed example files are not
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
bin=$PWD/$dir
cd "$scratch"
export PATH="$bin:$PATH"
echo "The example suite is a copy in $PWD; the commands below run there."

# Shows a command as typed, with what to look for, then runs it.
step() {
  local look=$1
  shift
  echo
  echo "\$ $*"
  echo "# $look"
  eval "$@"
}

step "the twelve areas of the suite, each with its record's offset and description" \
  "KESTRIX=suite kx_areas"
step "what the list would do: 'change' rows, and LOCAL and two others 'unlisted'; the line of five words is reported on standard error, and MISSING is an area the suite does not have" \
  "KESTRIX=suite kx_areas FILEBONE.NA"
step "a gate for a nightly job: exit 0, since a run with this list is safe to make" \
  "KESTRIX=suite kx_areas --check -q FILEBONE.NA && echo 'safe to run'"
step "the run itself with nothing written: a line per area it would rewrite" \
  "KESTRIX=suite kx_desc --dry-run"
status=0
step "the run: a backup first, then a line per record rewritten and the count" \
  "KESTRIX=suite kx_desc -v --backup AREAFILE.KX.bak" || status=$?
echo "# exit code $status"
step "the areas after the run: the list's descriptions, cut to 50 characters" \
  "KESTRIX=suite kx_areas"
step "a second run with -c writes nothing, as every description is in line" \
  "KESTRIX=suite kx_desc -c"
step "the way back: what differs from the backup (exit 1 when anything does)" \
  "KESTRIX=suite kx_areas --diff AREAFILE.KX.bak || echo 'something differs'"
step "the restore: every description field as the backup holds it, one-word texts too" \
  "KESTRIX=suite kx_desc -v --restore AREAFILE.KX.bak && cmp suite/AREAFILE.KX AREAFILE.KX.bak && echo 'the records are the backup again'"
exit "$status"
