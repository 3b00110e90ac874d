#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS
# (default 60), starting from the committed seed corpus. A crash stops the
# script with the failing input saved for a regression test.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found; fuzzing skipped"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' \
  > "$probe/probe.cc"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cc" -o "$probe/probe" 2>/dev/null; then
  echo "clang++ has no libFuzzer runtime; fuzzing skipped"
  exit 0
fi

CXX=clang++ cmake -S . -B build-fuzz -DKX_BUILD_FUZZERS=ON -DKX_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j "$(nproc)" > /dev/null

for harness in fuzz_list_reader fuzz_string_routines fuzz_whole_run; do
  work="$probe/$harness"
  mkdir -p "$work/corpus"
  echo "== $harness, $seconds s =="
  status=0
  (cd "$work" && "$OLDPWD/build-fuzz/fuzz/$harness" -max_total_time="$seconds" \
      -max_len=16384 -print_final_stats=1 -artifact_prefix="$work/" \
      corpus "$OLDPWD/fuzz/corpus/$harness" > log 2>&1) || status=$?
  grep -E '^Done|stat::number_of_executed_units|stat::peak_rss_mb' "$work/log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$work/log"
    mkdir -p fuzz-crashes
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* fuzz-crashes/ 2>/dev/null || true
    echo "$harness failed; inputs saved in fuzz-crashes/"
    exit 1
  fi
done
