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
# The browser build (./play --web): emscripten, and what tools/web-deps.sh needs to
# fetch and unpack Debian's sources of SDL2, Bullet and Recast/Detour.
WEB_PACKAGES=(emscripten dpkg-dev)
# Its test (./test --web): Chromium, and npm for playwright-core (Debian's npm only where no
# npm came with the machine's Node.js: it would not go with another Node's package).
WEB_TEST_PACKAGES=(chromium)
if ! command -v npm >/dev/null 2>&1; then WEB_TEST_PACKAGES+=(npm); fi

want=("${PACKAGES[@]}")
for flag in "$@"; do
  case "$flag" in
    --test) want+=("${TEST_PACKAGES[@]}") ;;
    --fuzz) want+=("${FUZZ_PACKAGES[@]}") ;;
    --web) want+=("${WEB_PACKAGES[@]}") ;;
    --web-test) want+=("${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}") ;;
    *) echo "deps.sh: unknown flag $flag (--test, --fuzz, --web, --web-test)" >&2; exit 2 ;;
  esac
done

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
