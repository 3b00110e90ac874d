#!/usr/bin/env bash
# Builds both programs optimised and measures them: the in-process
# benchmarks, then the whole programs on 2000 areas and lists of 2,000 to
# 400,000 lines beside their floors (the system calls of the run's plan, in
# C and in C++), a minimal C line reader, wc -l and LC_ALL=C sort -u, each
# group's commands in turn within a round; and the everyday run's work
# counted beside the C++ floor's (callgrind's instructions, in all and per
# phase, and the fresh pages each touched), which no load of the machine
# moves. Prints every goal with its figure, and exits non-zero when one is
# missed. No test depends on it.
#   scripts/bench.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
# The run's instructions are counted by callgrind.
command -v valgrind >/dev/null || missing+=(valgrind)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
bash scripts/build.sh build-bench -DKX_BUILD_BENCHMARKS=ON
# The everyday run's phases are counted in a build not optimized across
# its modules, where each phase is a function of its own.
cmake -S . -B build-bench-phases -DCMAKE_BUILD_TYPE=Release -DKX_LTO=OFF >/dev/null
cmake --build build-bench-phases -j "$(nproc)" --target kx_desc >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "${KX_BENCH_SKIP_MICRO:-}" != 1 ]; then
  build-bench/bench/kx_benchmarks --benchmark_min_time=0.2
  echo
fi
build-bench/bench/bench_run build-bench "$work" "${1:-11}" build-bench-phases
