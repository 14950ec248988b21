#!/usr/bin/env bash
# Builds the libraries the web build needs and Debian ships only for the
# desktop (SDL2, Bullet, Recast/Detour) for WebAssembly, from Debian's own
# source packages of the very versions the desktop build links, into a sysroot
# inside the build folder. Run again, it does nothing while those versions and
# this recipe stay the same.
#
#   tools/web-deps.sh [SYSROOT]      default: build/web-deps/sysroot
#
# As root it installs what is missing (emscripten, dpkg-dev, a deb-src entry
# for the Debian suites already configured); otherwise it says what to run.
# Takes about 7 minutes on two cores, most of it SDL's configure checks.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

# Bump when the flags below change, so sysroots built the old way are rebuilt.
RECIPE=3
sysroot=${1:-$top/build/web-deps/sysroot}
work=$(dirname "$sysroot")
jobs=$(nproc)

# emscripten, dpkg-dev, and the desktop's -dev packages whose versions we build.
tools/deps.sh --web

# The source package and version behind each desktop library ("bullet 3.24+dfsg-2").
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1" | head -n 1; }
sdl=$(source_of libsdl2-dev)
bullet=$(source_of libbullet-dev)
recast=$(source_of librecast-dev)
stamp="recipe $RECIPE
emcc $(emcc --version | head -n 1)
$sdl
$bullet
$recast"
if [[ -f "$sysroot/.versions" && "$(cat "$sysroot/.versions")" == "$stamp" ]]; then
  exit 0
fi

# apt-get source needs deb-src entries: the same hosts and suites as the deb ones.
have_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
if ! have_src; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "apt has no deb-src entries; add them for the suites in /etc/apt/sources.list.d/ (as root)," >&2
    echo "run apt-get update, and run this again." >&2
    exit 1
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    case "$(basename "$f")" in hollowhouse-src-*) continue ;; esac
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"/etc/apt/sources.list.d/hollowhouse-src-$(basename "$f")"
  done
  if [[ -f /etc/apt/sources.list ]] && grep -qE '^deb ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' \
      >/etc/apt/sources.list.d/hollowhouse-src.list
  fi
  apt-get update -q
fi

rm -rf "$work/src" "$work/obj" "$sysroot"
mkdir -p "$work/src" "$work/obj" "$sysroot"
(
  cd "$work/src"
  for pkg in "$sdl" "$bullet" "$recast"; do
    apt-get source -q "${pkg% *}=${pkg#* }"
  done
) 2>&1 | grep -vE '^(W: Download is performed unsandboxed|dpkg-source: info: applying)' || true

srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1; }
toolchain=$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake
[[ -f "$toolchain" ]] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_SHARED_LIBS=OFF)

build() {  # name, source dir, cmake options...
  local name=$1 src=$2
  shift 2
  echo "web-deps: building $name"
  cmake -S "$src" -B "$work/obj/$name" "${common[@]}" "$@" >"$work/obj/$name.log" 2>&1 ||
    { tail -n 30 "$work/obj/$name.log"; exit 1; }
  cmake --build "$work/obj/$name" -j "$jobs" >>"$work/obj/$name.log" 2>&1 ||
    { tail -n 30 "$work/obj/$name.log"; exit 1; }
}

# SDL2: video (canvas, WebGL), events (touch, keys, mouse), audio (Web Audio), no threads.
build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF
cmake --install "$work/obj/sdl2" >/dev/null

# Bullet: the three modules the game uses, single precision as Debian's desktop build.
build bullet "$(srcdir bullet)" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DBULLET2_MULTITHREADING=OFF
# Its install step needs cpio, which a fresh machine lacks: copy the headers and libraries ourselves.
bsrc=$(srcdir bullet)/src
mkdir -p "$sysroot/include/bullet" "$sysroot/lib"
(cd "$bsrc" && find . -name '*.h' -exec cp --parents {} "$sysroot/include/bullet/" \;)
for lib in LinearMath BulletCollision BulletDynamics; do
  cp "$(find "$work/obj/bullet" -name "lib$lib.a" | head -n 1)" "$sysroot/lib/"
done

# Recast, Detour, DetourCrowd; headers under include/recastnavigation as on the desktop.
build recast "$(srcdir recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF
cmake --install "$work/obj/recast" >/dev/null
[[ -f "$sysroot/include/recastnavigation/Recast.h" ]] || { echo "web-deps: Recast headers missing" >&2; exit 1; }

rm -rf "$work/src" "$work/obj"
printf '%s' "$stamp" >"$sysroot/.versions"
echo "web-deps: sysroot ready in $sysroot"
