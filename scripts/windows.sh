#!/usr/bin/env bash
# The Windows programs, from Linux: cross-builds kx_desc.exe and kx_areas.exe
# with mingw-w64, runs the unit tests and the end-to-end tests under wine,
# checks that kx_desc.exe does on the example suite what the Linux program
# does, and packs build-windows/kx-desc-VERSION-win64.zip. Installs the
# toolchain and wine where they are missing.
#   scripts/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows

bash scripts/setup.sh
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  missing+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64 wine)
command -v mandoc >/dev/null 2>&1 || missing+=(mandoc)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q \
    --no-install-recommends "${missing[@]}"
fi

# A wine prefix of our own, and one wine server for every program started,
# so that each start is quick and no helper holds a test's output open.
mkdir -p "$out"
export WINEPREFIX=$out/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine=(/usr/bin/env WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all
      WINEDLLOVERRIDES=winemenubuilder.exe=d /usr/lib/wine/wine64)
mkdir -p "$WINEPREFIX"
# (It says no when a server for this prefix runs already, which will do.)
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
# wineboot starts the prefix's helper processes, which live on with the
# server: started here, on null streams, they hold no test's output open
# (the first program wine starts would otherwise start them, and ctest
# would wait for them to let go of its output).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the wine prefix =="
  /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
else
  /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
fi

echo "== cross build =="
export KX_WINE="${wine[*]}"
cmake -S . -B "$out/cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKX_WERROR=ON >/dev/null
cmake --build "$out/cross" -j "$(nproc)"

# A test that fails is run once more before it counts as failed: now and
# then wine fails to start a program at all, with no output, when many start
# at once. A test that fails for a reason of its own fails twice.
echo "== unit tests under wine =="
ctest --test-dir "$out/cross" --output-on-failure -j "$(nproc)" \
  --repeat until-pass:2
bash scripts/skipped.sh "$out/cross"

echo "== end-to-end tests of the Windows programs under wine =="
cmake -S . -B "$out/harness" -DCMAKE_BUILD_TYPE=Release \
  -DKX_TEST_PROGRAMS_DIR="$out/cross" >/dev/null
cmake --build "$out/harness" -j "$(nproc)" --target kx_end_to_end_tests
KX_TEST_WRAPPER="${wine[*]}" \
  ctest --test-dir "$out/harness" -L end_to_end --output-on-failure -j "$(nproc)" \
  --repeat until-pass:2
bash scripts/skipped.sh "$out/harness"

echo "== kx_desc.exe against kx_desc on the example suite =="
for side in linux windows; do
  rm -rf "$out/example-$side"
  mkdir -p "$out/example-$side"
  cp -r examples/suite examples/FILEBONE.NA "$out/example-$side/"
done
status_linux=0
status_windows=0
(cd "$out/example-linux" && KESTRIX=suite setsid "$out/harness/kx_desc" \
   </dev/null >stdout 2>stderr) || status_linux=$?
(cd "$out/example-windows" && KESTRIX=suite setsid "${wine[@]}" "$out/cross/kx_desc.exe" \
   </dev/null >stdout 2>stderr) || status_windows=$?
# The notice line (the third, after the empty line and the banner) names
# the port; everything else is the same.
for file in stdout stderr suite/AREAFILE.KX suite/AREAFILE.KXX; do
  if [ "$file" = stdout ]; then
    sed -n 3p "$out/example-windows/stdout" | grep -q "; Windows console port"
    cmp <(sed 3d "$out/example-linux/stdout") <(sed 3d "$out/example-windows/stdout")
  else
    cmp "$out/example-linux/$file" "$out/example-windows/$file"
  fi
done
[ "$status_linux" -eq "$status_windows" ] ||
  { echo "exit codes differ: $status_linux and $status_windows"; exit 1; }
echo "same files, output and exit code ($status_windows)"

echo "== the zip =="
# For Windows users: the programs, a quick start and the licence with CR LF
# line ends, the example suite and list, and the manual pages as HTML; not
# the Linux README.
version=$(sed -n 's/^project(kx_desc VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=kx-desc-$version-win64
rm -rf "${out:?}/$name" "$out/$name.zip"
mkdir -p "$out/$name/example"
cp "$out/cross/kx_desc.exe" "$out/cross/kx_areas.exe" "$out/$name/"
sed 's/$/\r/' packaging/windows/QUICKSTART.txt > "$out/$name/QUICKSTART.txt"
sed 's/$/\r/' LICENSE > "$out/$name/LICENSE.txt"
cp -r examples/suite examples/FILEBONE.NA "$out/$name/example/"
for page in kx_desc kx_areas; do
  mandoc -T html "man/$page.1" > "$out/$name/$page.html"
done
# The zip has no folder of its own inside: unpacked into C:\KX_DESC, as
# the quick start says, it puts the programs there.
(cd "$out/$name" && cmake -E tar cf "../$name.zip" --format=zip \
   kx_desc.exe kx_areas.exe QUICKSTART.txt LICENSE.txt kx_desc.html \
   kx_areas.html example)
echo "$out/$name.zip:"
(cd "$out" && cmake -E tar tf "$name.zip") | sort > "$out/zip-contents"
cat "$out/zip-contents"

echo "== what the zip holds =="
check=$(mktemp -d)
trap 'rm -rf "$check"; /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
(cd "$check" && cmake -E tar xf "$out/$name.zip")
expected=$(printf '%s\n' "LICENSE.txt" "QUICKSTART.txt" \
  "example/" "example/FILEBONE.NA" "example/suite/" \
  "example/suite/AREAFILE.KX" "example/suite/AREAFILE.KXX" \
  "kx_areas.exe" "kx_areas.html" "kx_desc.exe" \
  "kx_desc.html" | sort)
if [ "$(grep -v '/$' "$out/zip-contents")" != "$(printf '%s\n' "$expected" | grep -v '/$')" ]; then
  echo "the zip does not hold what it should:"; diff <(printf '%s\n' "$expected") "$out/zip-contents" || true
  exit 1
fi
for text in QUICKSTART.txt LICENSE.txt; do
  # Every line ends in CR LF.
  if grep -q $'[^\r]$' "$check/$text" || grep -q '^$' "$check/$text"; then
    echo "$text has a line end that is not CR LF"; exit 1
  fi
done
# The text for Windows users holds no Linux path or shell.
if grep -nE '/srv|/dev/|/usr|bash|cron|\$HOME|(^| )export [A-Za-z_]+=' "$check/QUICKSTART.txt"; then
  echo "QUICKSTART.txt speaks of Linux above"; exit 1
fi
cmp "$check/example/suite/AREAFILE.KX" examples/suite/AREAFILE.KX
# The manual pages' examples for a Linux shell say so.
for page in kx_desc kx_areas; do
  grep -q "for a Linux shell" "$check/$page.html" ||
    { echo "$page.html does not mark its Linux examples"; exit 1; }
done
echo "the zip holds the programs, the quick start, the example and the manual pages"

echo "== the quick start's steps under wine =="
# The zip unpacked where the quick start says, C:\KX_DESC, then its steps
# typed as it gives them: step 2 on the example, then the nightly job of
# step 6 twice, the second night with nothing to change.
drive=$WINEPREFIX/drive_c
rm -rf "$drive/KX_DESC" "$drive/KX_TRY" "$drive/LISTS" "$drive/BACKUP"
mkdir -p "$drive/KX_DESC" "$drive/LISTS"
(cd "$drive/KX_DESC" && cmake -E tar xf "$out/$name.zip")
guide=packaging/windows/QUICKSTART.txt
{
  echo '@echo off'
  echo 'set "PATH=C:\KX_DESC;%PATH%"'
  # Its command lines, without the notes in parentheses beside them; each
  # program must succeed (wine's cmd sets no error level for cd and set).
  sed -n '/^2\. Try it on the example first/,/^3\. /p' "$guide" |
    grep -E '^  [a-z]' | sed -E 's/^  //; s/ {2,}\(.*$//' |
    sed -E '/^(xcopy|kx_)/a if errorlevel 1 exit /b 1'
} | sed 's/$/\r/' > "$drive/step2.cmd"
status=0
(cd "$drive" && "${wine[@]}" cmd /c 'C:\step2.cmd' </dev/null \
   >"$out/step2.log" 2>&1) || status=$?
[ "$status" -eq 0 ] || { echo "step 2 ended with $status:"; cat "$out/step2.log"; exit 1; }
cmp "$drive/KX_TRY/AREAFILE.KX.bak" examples/suite/AREAFILE.KX
cmp "$drive/KX_TRY/suite/AREAFILE.KX" "$out/example-linux/suite/AREAFILE.KX"
grep -q "would be rewritten" "$out/step2.log"
sed -n '/^  @echo off/,/^  kx_areas --check/p' "$guide" | sed 's/^  //; s/$/\r/' \
  > "$drive/LISTS/nightly.cmd"
grep -q -- '--wait' "$drive/LISTS/nightly.cmd"
cp examples/FILEBONE.NA "$drive/LISTS/"
cp examples/suite/AREAFILE.KX "$drive/KX_TRY/suite/"
for night in 1 2; do
  status=0
  # WINEPATH stands for the PATH that step 1 sets with setx.
  (cd "$drive" && /usr/bin/env 'KESTRIX=C:\KX_TRY\suite\' \
     'WINEPATH=C:\KX_DESC' "${wine[@]}" cmd /c 'C:\LISTS\nightly.cmd' \
     </dev/null >/dev/null 2>&1) || status=$?
  [ "$status" -eq 0 ] ||
    { echo "night $night ended with $status:"; cat "$drive/LISTS/desc.log"; exit 1; }
done
# The first night made one dated folder, the second none.
folders=("$drive"/BACKUP/*)
[ "${#folders[@]}" -eq 1 ] ||
  { echo "the nights made ${#folders[@]} backup folders:"; ls "$drive/BACKUP"; exit 1; }
cmp "${folders[0]}/AREAFILE.KX" examples/suite/AREAFILE.KX
cmp "${folders[0]}/AREAFILE.KXX" examples/suite/AREAFILE.KXX
cmp "$drive/KX_TRY/suite/AREAFILE.KX" "$out/example-linux/suite/AREAFILE.KX"
grep -q "FILEBONE areas found and changed" "$drive/LISTS/desc.log"
grep -q "no record was written, so no backup was made in" "$drive/LISTS/desc.log"
# The undo of step 5, from the night's folder: the suite as it was.
(cd "$drive" && /usr/bin/env 'KESTRIX=C:\KX_TRY\suite\' "${wine[@]}" \
   'C:\KX_DESC\kx_desc.exe' --restore 'C:\BACKUP\'"$(basename "${folders[0]}")" \
   </dev/null >"$out/restore.log" 2>&1) ||
  { echo "the restore failed:"; cat "$out/restore.log"; exit 1; }
cmp "$drive/KX_TRY/suite/AREAFILE.KX" examples/suite/AREAFILE.KX
[ "$(grep -cE '[0-9]{4}.* [0-9]{1,2}:[0-9]{2}' "$drive/LISTS/desc.log")" -ge 2 ] ||
  { echo "the log has no dated line a night:"; cat "$drive/LISTS/desc.log"; exit 1; }
echo "the quick start's steps and its nightly job work as it says"
