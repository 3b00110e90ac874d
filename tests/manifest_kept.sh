# Sourced by the install tests, with $build set: makes a scratch folder,
# $work, removed at the exit, and keeps the build's install_manifest.txt,
# which the README's uninstall reads, as it was: cmake --install writes its
# list of the files installed over it.
work=$(mktemp -d)
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$work/manifest"
  trap 'cp -p "$work/manifest" "$manifest"; rm -rf "$work"' EXIT
else
  trap 'rm -f "$manifest"; rm -rf "$work"' EXIT
fi
