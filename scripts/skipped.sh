#!/usr/bin/env bash
# Prints each test that CTest's last run in build directory DIR skipped, with
# the reason it gave.
#   scripts/skipped.sh DIR
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = $3; reason = ""; next }
  / Skipped$/ && name != "" { getline reason; next }
  /^\[  SKIPPED \] / && name != "" {
    printf "skipped: %s: %s\n", name, (reason == "" ? "no reason given" : reason)
    name = ""
  }
' "$log"
