#!/usr/bin/env bash
# Installs a build into a fresh folder, then builds and runs a separate project
# that finds the library with find_package(catmerge) and links catmerge::catmerge;
# the installed host must find its installed resources.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR CXX_FLAGS
set -euo pipefail
build=$1 source=$2 work=$3 flags=${4:-}
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
test -x "$work/prefix/bin/catmerge"
test -f "$work/prefix/share/catmerge/resources/backend/config.json"
test -f "$work/prefix/lib/cmake/catmerge/catmergeConfig.cmake"
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_CXX_FLAGS="$flags" >"$work/configure.log"
cmake --build "$work/consumer" >"$work/build.log"
"$work/consumer/consumer"
# The installed host, run from elsewhere, loads the installed resources (no source folder).
cd "$work"
printf 'tables\nexpect /result/loaded == true\n' | "$work/prefix/bin/catmerge" run --scene none --data-dir "$work/data" \
  >"$work/run.jsonl" 2>"$work/run.err"
grep -q '"source":"resources"' "$work/run.jsonl"
# The installed libraries are large in a sanitizer build: kept only when a check failed.
rm -rf "$work/prefix" "$work/consumer"
