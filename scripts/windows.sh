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
# The zip unpacked where the quick start says, C:\KX_DESC, in a fresh
# prefix's drive, then its command lines typed as it gives them, steps 1
# to 5 in order, each program's failure ending the script; then the
# nightly batch file of step 6 over three nights.
drive=$WINEPREFIX/drive_c
rm -rf "$drive/KX_DESC" "$drive/KX_TRY" "$drive/KX_SUITE" "$drive/LISTS" \
       "$drive/BACKUP"
mkdir -p "$drive/KX_DESC"
(cd "$drive/KX_DESC" && cmake -E tar xf "$out/$name.zip")
guide=packaging/windows/QUICKSTART.txt
# What wine cannot do for real is read, not run: it has stubs for these.
notrun=$(sed -n '/^1\. Put the folder/,/^Good to know/p' "$guide" |
         grep -E '^  (powershell|setx|notepad|schtasks) ' || true)
echo "not run under wine, where these are stubs (checked by reading):"
printf '%s\n' "$notrun" | sed 's/^  /  - /'
if grep -nE 'setx +PATH|%PATH%;' "$guide" | grep -v 'set "PATH=%PATH%;C:\\KX_DESC"' |
   grep -v 'setx "%PATH%;..." would do'; then
  echo "the quick start copies or cuts the PATH"; exit 1
fi
grep -q "GetEnvironmentVariable('Path', 'User')" "$guide"
{
  echo '@echo off'
  # Its command lines, without the notes in parentheses beside them. The
  # folder a night made stands where the guide writes YYYYMMDD-HHMMSSZ.
  sed -n '/^1\. Put the folder/,/^6\. /p' "$guide" |
    grep -E '^  [a-z]' | grep -vE '^  (powershell|setx|notepad) ' |
    sed -E 's/^  //; s/ {2,}\(.*$//' |
    sed -E 's/C:\\BACKUP\\YYYYMMDD-HHMMSSZ/%NIGHT%/' |
    sed -E '/^dir C:\\BACKUP$/a for /d %%F in (C:\\BACKUP\\*) do set "NIGHT=%%F"' |
    sed -E '/^kx_areas --diff/a if errorlevel 2 exit /b 1' |
    sed -E '/^(xcopy|mkdir|copy|kx_desc|kx_areas$|kx_areas [^-]|kx_areas --(check|tsv|export))/a if errorlevel 1 exit /b 1'
} | sed 's/$/\r/' > "$drive/steps.cmd"
status=0
(cd "$drive" && "${wine[@]}" cmd /c 'C:\steps.cmd' </dev/null \
   >"$out/steps.log" 2>&1) || status=$?
[ "$status" -eq 0 ] || { echo "the steps ended with $status:"; cat "$out/steps.log"; exit 1; }
# Step 2 on its copy of the example: the backup is the example, and the
# run is the Linux program's.
cmp "$drive/KX_TRY/AREAFILE.KX.bak" examples/suite/AREAFILE.KX
cmp "$drive/KX_TRY/suite/AREAFILE.KX" "$out/example-linux/suite/AREAFILE.KX"
grep -q "would be rewritten" "$out/steps.log"
# Step 5's run made one folder of the suite as it was, and its undo put
# the suite back; the edit of step 5 through UTF-8 changed nothing.
folders=("$drive"/BACKUP/*)
[ "${#folders[@]}" -eq 1 ] ||
  { echo "step 5 made ${#folders[@]} backup folders:"; ls "$drive/BACKUP"; exit 1; }
cmp "${folders[0]}/AREAFILE.KX" examples/suite/AREAFILE.KX
cmp "${folders[0]}/AREAFILE.KXX" examples/suite/AREAFILE.KXX
cmp "$drive/KX_SUITE/AREAFILE.KX" examples/suite/AREAFILE.KX
grep -q "exit 0" "$drive/LISTS/kx_desc.log"
echo "steps 1 to 5 work as typed"

# Step 6: the batch file as the guide gives it, run as the task would run
# it (KESTRIX as setx set it, the PATH as step 1 set it).
sed -n '/^  @echo off/,/^  kx_desc -c -v --wait/p' "$guide" | sed 's/^  //; s/$/\r/' \
  > "$drive/LISTS/nightly.cmd"
grep -q '^if errorlevel 1 exit /b' "$drive/LISTS/nightly.cmd"
for option in --wait --backups --keep --log; do
  grep -q -- "$option" "$drive/LISTS/nightly.cmd"
done
night() {
  local status=0
  (cd "$drive" && /usr/bin/env 'KESTRIX=C:\KX_SUITE\' 'WINEPATH=C:\KX_DESC' \
     "${wine[@]}" cmd /c 'C:\LISTS\nightly.cmd' </dev/null >/dev/null 2>&1) ||
    status=$?
  echo "$status"
}
# A good night: the run, with a backup folder of its own.
cp examples/suite/AREAFILE.KX "$drive/KX_SUITE/"
[ "$(night)" -eq 0 ] || { echo "the good night failed:"; cat "$drive/LISTS/desc.log"; exit 1; }
cmp "$drive/KX_SUITE/AREAFILE.KX" "$out/example-linux/suite/AREAFILE.KX"
folders=("$drive"/BACKUP/*)
[ "${#folders[@]}" -eq 2 ] || { echo "the good night made no folder"; exit 1; }
grep -q "FILEBONE areas found and changed" "$drive/LISTS/desc.log"
# A night whose list names none of the suite's areas: the gate stops it,
# and nothing is written.
cp examples/suite/AREAFILE.KX "$drive/KX_SUITE/"
printf 'AREA OTHER 1 X Another network\r\n' > "$drive/LISTS/FILEBONE.NA"
status=$(night)
[ "$status" -eq 1 ] || { echo "the gate let a bad night through ($status)"; exit 1; }
cmp "$drive/KX_SUITE/AREAFILE.KX" examples/suite/AREAFILE.KX
folders=("$drive"/BACKUP/*)
[ "${#folders[@]}" -eq 2 ] || { echo "a stopped night made a folder"; exit 1; }
grep -q "the list names none of the suite's areas" "$drive/LISTS/desc.log"
# A night without a list: 255, and nothing written.
rm "$drive/LISTS/FILEBONE.NA"
status=$(night)
[ "$status" -eq 255 ] || { echo "a night without a list ended with $status"; exit 1; }
cmp "$drive/KX_SUITE/AREAFILE.KX" examples/suite/AREAFILE.KX
[ "$(grep -cE '[0-9]{4}.* [0-9]{1,2}:[0-9]{2}' "$drive/LISTS/desc.log")" -ge 3 ] ||
  { echo "the log has no dated line a night:"; cat "$drive/LISTS/desc.log"; exit 1; }
# kx_areas /? names kx_areas' own options only.
help=$(cd "$drive" && "${wine[@]}" 'C:\KX_DESC\kx_areas.exe' '/?' </dev/null 2>&1)
case "$help" in
  *"/records"*) ;;
  *) echo "kx_areas /? names no slash option of its own"; exit 1 ;;
esac
case "$help" in
  *"/dry-run"*|*"/backup"*) echo "kx_areas /? names kx_desc's options"; exit 1 ;;
esac
echo "the quick start's steps and its nightly job work as it says"
