#!/usr/bin/env bash
# A message written with the wrong count or kind of arguments, or a format
# whose conversions are not the message's, does not build; the same
# message written right does.
#   tests/message_check_test.sh CXX SOURCE_DIR
set -uo pipefail
cxx="$1"
src="$2/src"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Compiles the snippet BODY inside a function with a console at hand.
compile() {
  cat > "$work/snippet.cc" <<SNIPPET
#include "app/console.h"
#include "app/messages.h"
namespace kx {
void Snippet(Console& console) {
  $1
}
}  // namespace kx
SNIPPET
  "$cxx" -std=c++17 -fsyntax-only -I "$src" -I "$src/strings/plain" \
    "$work/snippet.cc" > "$work/out" 2>&1
}

# BODY builds.
builds() {
  if ! compile "$1"; then
    echo "does not build, but should: $1"
    cat "$work/out"
    status=1
  fi
}

# BODY does not build, and the compiler says WHY.
refused() {
  if compile "$1"; then
    echo "builds, but should not: $1"
    status=1
  elif ! grep -q "$2" "$work/out"; then
    echo "refused without saying '$2': $1"
    cat "$work/out"
    status=1
  fi
}

builds 'console.Err(kUsing, SystemText{"/srv/suite/"}); console.Out(kFoundCount, 3L);'
refused 'console.Err(kUsing);' 'one argument for each conversion'
refused 'console.Err(kUsing, "a", "b");' 'one argument for each conversion'
refused 'console.Out(kFoundCount, "three");' "conversion's kind"
refused 'console.Err(kUsing, 3);' "conversion's kind"
refused 'constexpr Message<Text> kWrong{"%d areas\n"}; console.Err(kWrong, "x");' \
  "not the message's"
refused 'console.Err("Using %s\n", "x");' 'no matching function'
exit "$status"
