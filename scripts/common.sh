# Shared by scripts/play, scripts/test and scripts/package-windows: install
# what the build needs, then configure and build code and data in build/ (and,
# when asked, a sanitizer build in build-asan/ or the Windows build in
# build-win64/).
set -euo pipefail
TAVINE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the game and the tests need.
TAVINE_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libfluidsynth-dev
  fonts-ipafont-gothic timgm6mb-soundfont
  librsvg2-bin abcmidi sox gzip tar
  xvfb xdotool x11-utils x11-apps
)
# ... and what the Windows build adds: the cross-compiler and its zlib,
# GoogleTest's sources for its tests, Wine to run them, and the tools of its
# packages and their test (scripts/test, scripts/package-windows).
TAVINE_WINDOWS_PACKAGES=(
  mingw-w64 libz-mingw-w64-dev googletest
  wine wine64
  nsis zip unzip locales
)

# tavine_install_packages [windows]: installs the packages of the list (with
# windows, of the Windows list too) that are missing.
tavine_install_packages() {
  local wanted=("${TAVINE_PACKAGES[@]}")
  [ "${1:-}" != windows ] || wanted+=("${TAVINE_WINDOWS_PACKAGES[@]}")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# tavine_build_windows: cross-builds the game, its tests and its packages for
# 64-bit Windows in build-win64/, with the data and the host tools of the
# Linux build in build/ (which must be built first).
tavine_build_windows() {
  tavine_build build-win64 -DCMAKE_TOOLCHAIN_FILE="$TAVINE_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTAVINE_BENCH=OFF -DTAVINE_DATA=OFF \
    -DTAVINE_DATA_DIR="$TAVINE_ROOT/build/data" -DTAVINE_HOST_TOOLS_DIR="$TAVINE_ROOT/build"
}

# tavine_build DIR [cmake options...]
tavine_build() {
  local dir=$1
  shift
  cmake -S "$TAVINE_ROOT" -B "$TAVINE_ROOT/$dir" -G Ninja "$@"
  cmake --build "$TAVINE_ROOT/$dir" -j "$(nproc)"
}
