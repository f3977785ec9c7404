# Shared by scripts/play and scripts/test: install what the build needs, then
# configure and build code and data in build/ (and, when asked, a sanitizer
# build in build-asan/).
set -euo pipefail
TAVINE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages that building and playing the game need (scripts/play)...
TAVINE_PLAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libfluidsynth-dev libx11-dev
  fonts-noto-cjk fonts-ipafont-gothic timgm6mb-soundfont
  librsvg2-bin abcmidi sox gzip tar python3
)
# ... and what the tests, benchmarks, fuzzing and package checks add
# (scripts/test, scripts/package).
TAVINE_TEST_PACKAGES=(
  clang libgtest-dev libgmock-dev libbenchmark-dev
  lintian appstream desktop-file-utils file
  xvfb xdotool x11-utils x11-apps openbox xfwm4
  ibus ibus-mozc dbus
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
)

# tavine_install_packages play|test: installs the packages of that list
# (test takes both) that are missing.
tavine_install_packages() {
  local wanted=("${TAVINE_PLAY_PACKAGES[@]}")
  [ "${1:-test}" = play ] || wanted+=("${TAVINE_TEST_PACKAGES[@]}")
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

# The compiler and linker flags Debian builds its packages with (hardening:
# fortified functions, stack protector, PIE, relocations read-only and bound
# at start), as CMake options in TAVINE_RELEASE_FLAGS for the release builds
# that players run and the package is made from; none where dpkg-buildflags
# is missing. The preprocessor flags go with the compiler's, since CMake takes
# them from there. Debugging information is left out: the package is
# stripped, and it would only slow a player's first build.
TAVINE_RELEASE_FLAGS=()
if command -v dpkg-buildflags >/dev/null; then
  tavine_buildflag() {
    (cd "$TAVINE_ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1") | sed 's/\(^\| \)-g\( \|$\)/\1/'
  }
  TAVINE_RELEASE_FLAGS=(
    "-DCMAKE_C_FLAGS=$(tavine_buildflag CPPFLAGS) $(tavine_buildflag CFLAGS)"
    "-DCMAKE_CXX_FLAGS=$(tavine_buildflag CPPFLAGS) $(tavine_buildflag CXXFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(tavine_buildflag LDFLAGS)"
    "-DCMAKE_SHARED_LINKER_FLAGS=$(tavine_buildflag LDFLAGS)"
  )
fi

# tavine_build DIR [cmake options...]
tavine_build() {
  local dir=$1
  shift
  cmake -S "$TAVINE_ROOT" -B "$TAVINE_ROOT/$dir" -G Ninja "$@"
  cmake --build "$TAVINE_ROOT/$dir" -j "$(nproc)"
}
