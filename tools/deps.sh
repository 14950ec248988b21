#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# As root it installs what is missing; otherwise it prints the command to run.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libsdl2-dev libbullet-dev librecast-dev nlohmann-json3-dev libcurl4-openssl-dev
  libstb-dev libglm-dev libepoxy-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
)
# Only the tests need these: a virtual display, TLS test certificates.
TEST_PACKAGES=(xvfb xauth openssl ca-certificates)
# Only tools/fuzz.sh needs these: clang and its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

want=("${PACKAGES[@]}")
if [[ "${1:-}" == "--test" ]]; then want+=("${TEST_PACKAGES[@]}"); fi
if [[ "${1:-}" == "--fuzz" ]]; then want+=("${FUZZ_PACKAGES[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then exit 0; fi

if [[ $(id -u) -eq 0 ]]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
