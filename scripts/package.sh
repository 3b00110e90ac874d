#!/usr/bin/env bash
# Checks the manual pages and builds the Debian package, then shows what is
# in it. Installs mandoc, dpkg-dev, file and lintian where they are missing.
#   scripts/package.sh    the package lands in build-package/
# It builds in a directory of its own, so that a prefix install from build/
# keeps its install_manifest.txt (cpack writes one of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v mandoc >/dev/null 2>&1 || missing+=(mandoc)
command -v man >/dev/null 2>&1 || missing+=(man-db)
command -v dpkg-shlibdeps >/dev/null 2>&1 || missing+=(dpkg-dev)
command -v file >/dev/null 2>&1 || missing+=(file)
command -v lintian >/dev/null 2>&1 || missing+=(lintian)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  # lintian is only reported on; the rest is needed.
  needed=()
  for package in "${missing[@]}"; do
    [ "$package" = lintian ] || needed+=("$package")
  done
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" ||
    { [ ${#needed[@]} -eq 0 ] ||
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${needed[@]}"; }
fi

echo "== mandoc -Tlint =="
# Style notes about pages that are not installed yet (Xr) are left out.
mandoc -Tlint -Wwarning man/kx_desc.1 man/kx_areas.1
echo "clean"
echo "== man -l =="
for page in man/kx_desc.1 man/kx_areas.1; do
  MANPAGER=cat MANWIDTH=80 man -l "$page" > /dev/null
  echo "$page renders"
done

bash scripts/build.sh build-package -DKX_BUILD_TESTS=OFF
(cd build-package && cpack -G DEB > /dev/null)
deb=$(ls build-package/kx-desc_*_*.deb)
echo "== dpkg-deb --info $deb =="
dpkg-deb --info "$deb"
echo "== dpkg-deb --contents $deb =="
dpkg-deb --contents "$deb"
if command -v lintian >/dev/null 2>&1; then
  echo "== lintian =="
  report=$(lintian "$deb" 2>&1) || true
  # The maintainer's address is a placeholder, which lintian's
  # bogus-mail-host tag names: that tag is expected, and shown as a note;
  # any other error or warning fails the build.
  expected=$(printf '%s\n' "$report" | grep -E ' bogus-mail-host' || true)
  others=$(printf '%s\n' "$report" | grep -vE ' bogus-mail-host' | grep -v '^$' || true)
  if [ -n "$expected" ]; then
    echo "expected, since the maintainer's address is a placeholder:"
    printf '%s\n' "$expected" | sed 's/^[EW]: /  note: /'
  fi
  if [ -n "$others" ]; then
    printf '%s\n' "$others"
  fi
  if printf '%s\n' "$others" | grep -qE '^[EW]: '; then
    echo "lintian reports the errors or warnings above"
    exit 1
  fi
  echo "lintian: clean but for the expected note"
fi
