#!/usr/bin/env bash
# Builds the host program (release) and starts the game in the terminal.
# Extra arguments go to `catmerge play`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCATMERGE_TESTS=OFF -DCATMERGE_BENCH=OFF >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target catmerge >&2
exec "$build/src/catmerge" play "$@"
