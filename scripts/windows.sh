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
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$out/$name.zip:"
(cd "$out" && cmake -E tar tf "$name.zip") | sort > "$out/zip-contents"
cat "$out/zip-contents"

echo "== what the zip holds =="
check=$(mktemp -d)
trap 'rm -rf "$check"; /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
(cd "$check" && cmake -E tar xf "$out/$name.zip")
expected=$(printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/QUICKSTART.txt" \
  "$name/example/" "$name/example/FILEBONE.NA" "$name/example/suite/" \
  "$name/example/suite/AREAFILE.KX" "$name/example/suite/AREAFILE.KXX" \
  "$name/kx_areas.exe" "$name/kx_areas.html" "$name/kx_desc.exe" \
  "$name/kx_desc.html" | sort)
if [ "$(grep -v '/$' "$out/zip-contents")" != "$(printf '%s\n' "$expected" | grep -v '/$')" ]; then
  echo "the zip does not hold what it should:"; diff <(printf '%s\n' "$expected") "$out/zip-contents" || true
  exit 1
fi
for text in QUICKSTART.txt LICENSE.txt; do
  # Every line ends in CR LF.
  if grep -q $'[^\r]$' "$check/$name/$text" || grep -q '^$' "$check/$name/$text"; then
    echo "$text has a line end that is not CR LF"; exit 1
  fi
done
# The text for Windows users holds no Linux path or shell.
if grep -nE '/srv|/dev/|/usr|bash|cron|\$HOME|(^| )export [A-Za-z_]+=' "$check/$name/QUICKSTART.txt"; then
  echo "QUICKSTART.txt speaks of Linux above"; exit 1
fi
cmp "$check/$name/example/suite/AREAFILE.KX" examples/suite/AREAFILE.KX
echo "the zip holds the programs, the quick start, the example and the manual pages"
