#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Idempotent: when every package is already there it does nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3 libssl-dev libcurl4-openssl-dev
  libcpp-httplib-dev libre2-dev libcairo2-dev libpango1.0-dev libpng-dev fonts-dejavu-core fonts-noto-core
  libcli11-dev libedit-dev
  clang-format
  # The second compiler, and libFuzzer with clang's sanitizer runtimes (docs/reliability.md).
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
