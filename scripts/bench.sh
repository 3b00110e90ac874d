#!/usr/bin/env bash
# Builds kx_desc optimised and measures it: the in-process benchmarks, then
# the whole program on 2000 areas and lists of 2,000 to 800,000 lines, beside
# its floor (only the system calls of its plan), wc -l, wc -w and cat on the
# same files, in turn. Exits non-zero when a target is missed.
#   scripts/bench.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f /usr/include/benchmark/benchmark.h ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q libbenchmark-dev
fi
bash scripts/build.sh build-bench -DKX_BUILD_BENCHMARKS=ON
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-bench/bench/kx_benchmarks --benchmark_min_time=0.2
echo
build-bench/bench/bench_run build-bench/kx_desc build-bench/bench/kx_floor \
  "$work" "${1:-11}"
