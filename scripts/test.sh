#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors, and runs every test (the layering and formatter checks among them), with GCC and
# then with clang (whose build adds the fuzz targets, each fuzzed for a short time).
# Extra arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/asan
# The benchmarks are measured in a release build, never under the sanitizers.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCATMERGE_SANITIZE=ON -DCATMERGE_WERROR=ON \
  -DCATMERGE_BENCH=OFF >/dev/null
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# ---- clang: the same tests built by the second compiler, plus every fuzz target (fuzz.*)
# fuzzed from its seeds for CATMERGE_FUZZ_SECONDS (docs/reliability.md). ccache when present.
clang_build=build/clang
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S . -B "$clang_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCATMERGE_SANITIZE=ON \
  -DCATMERGE_FUZZ=ON -DCATMERGE_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$clang_build" -j "$jobs"
ctest --test-dir "$clang_build" --output-on-failure -j "$jobs" "$@"
