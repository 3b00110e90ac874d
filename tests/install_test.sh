#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed kx_desc and
# kx_areas on a copy of the example suite.
#   install_test.sh BUILD_DIR EXAMPLES_DIR
set -euo pipefail
build=$1
examples=$2
. "$(dirname "$0")/manifest_kept.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/kx_desc bin/kx_areas share/man/man1/kx_desc.1.gz \
            share/man/man1/kx_areas.1.gz share/doc/kx-desc/README.md \
            share/doc/kx-desc/copyright share/doc/kx-desc/examples/FILEBONE.NA \
            share/doc/kx-desc/examples/suite/AREAFILE.KX \
            share/doc/kx-desc/examples/suite/AREAFILE.KXX; do
  [ -f "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

# The installed example is the one in the sources.
diff -r "$examples" "$work/prefix/share/doc/kx-desc/examples"
mkdir "$work/run"
cp -r "$work/prefix/share/doc/kx-desc/examples/suite" \
      "$work/prefix/share/doc/kx-desc/examples/FILEBONE.NA" "$work/run/"
status=0
output=$(cd "$work/run" && KESTRIX="$work/run/suite" setsid "$work/prefix/bin/kx_desc" </dev/null) || status=$?
if [ "$status" -ne 0 ]; then
  echo "installed kx_desc exited with $status"; exit 1
fi
case "$output" in
  *$'\xFE 9 FILEBONE areas found and changed\r'*) ;;
  *) echo "unexpected output:"; printf '%s\n' "$output" | od -c | head -40; exit 1 ;;
esac
areas=$(KESTRIX="$work/run/suite" "$work/prefix/bin/kx_areas")
case "$areas" in
  *"TOOLS                        3620  ok           Disk and file tools"*) ;;
  *) echo "unexpected kx_areas output:"; printf '%s\n' "$areas"; exit 1 ;;
esac
echo "installed programs ran on the example suite"
