# Shared by scripts/play, scripts/test and scripts/package-windows: install
# what the build needs, then configure and build code and data in build/ (and,
# when asked, a sanitizer build in build-asan/ or the Windows build in
# build-win64/).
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
  libxtst-dev libxdamage-dev
  ibus ibus-mozc dbus
)
# ... and what the Windows build adds: the cross-compiler and its zlib,
# GoogleTest's sources for its tests, Wine to run them, and the tools of its
# packages and their test (scripts/test, scripts/package-windows).
TAVINE_WINDOWS_PACKAGES=(
  mingw-w64 libz-mingw-w64-dev googletest
  wine wine64
  nsis zip unzip locales icoutils
)

# ... and what the browser build adds (scripts/web, scripts/test): Debian's
# emscripten and the node it runs on, the font tools that cut the page's
# gothic down to the game's characters, the unpacker of zlib's source, and
# the headless Chromium the browser tests drive. The node packages (the
# SoundFont synthesizer, the browser driver) come from package.json and
# package-lock.json through `npm ci`.
TAVINE_WEB_PACKAGES=(
  emscripten node-acorn nodejs
  fonttools python3-brotli bzip2 dpkg-dev
  chromium fonts-noto-cjk timgm6mb-soundfont
)

# tavine_install_packages play|test|windows|web: installs the packages of that
# list that are missing (test takes play's too, windows takes all three).
tavine_install_packages() {
  local wanted=("${TAVINE_PLAY_PACKAGES[@]}")
  [ "${1:-test}" = play ] || wanted+=("${TAVINE_TEST_PACKAGES[@]}")
  [ "${1:-test}" != windows ] || wanted+=("${TAVINE_WINDOWS_PACKAGES[@]}")
  [ "${1:-test}" != web ] || wanted+=("${TAVINE_WEB_PACKAGES[@]}")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # A node of its own (NodeSource's) brings npm; Debian's nodejs needs Debian's npm.
  if [ "${1:-test}" = web ] && ! command -v npm >/dev/null; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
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

# tavine_build_windows: cross-builds the game, its tests and its packages for
# 64-bit Windows in build-win64/, with the data and the host tools of the
# Linux build in build/ (which must be built first).
tavine_build_windows() {
  tavine_build build-win64 -DCMAKE_TOOLCHAIN_FILE="$TAVINE_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTAVINE_BENCH=OFF -DTAVINE_DATA=OFF \
    -DTAVINE_DATA_DIR="$TAVINE_ROOT/build/data" -DTAVINE_HOST_TOOLS_DIR="$TAVINE_ROOT/build"
}

# tavine_web_zlib: zlib's source for the browser build in build-web/zlib/src.
# emscripten's own zlib port would be downloaded from outside Debian (and
# Debian freezes emscripten's cache), so the game's zlib is compiled from
# Debian's own zlib source package, the same zlib the Linux build links:
# apt fetches it through a source list of our own (the system's lists are
# left as they are), checks it against the archive's signed index, and only
# the upstream tarball is unpacked.
tavine_web_zlib() {
  local dir="$TAVINE_ROOT/build-web/zlib"
  [ -f "$dir/src/inflate.c" ] && return 0
  mkdir -p "$dir/apt/lists/partial" "$dir/download"
  cat >"$dir/apt/sources.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
  local options=(-o Dir::Etc::SourceList="$dir/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o Dir::State::Lists="$dir/apt/lists" -o APT::Sandbox::User=root)
  apt-get "${options[@]}" update >/dev/null
  (cd "$dir/download" && apt-get "${options[@]}" source --download-only zlib >/dev/null)
  rm -rf "$dir/src" "$dir/unpack" && mkdir -p "$dir/unpack"
  tar -xf "$dir"/download/zlib_*.orig.tar.* -C "$dir/unpack"
  mv "$dir"/unpack/zlib-* "$dir/src"
  rmdir "$dir/unpack"
}

# tavine_build_web: the browser build in build-web/ (its site in
# build-web/site/), with the data of the Linux build in build/ (which must be
# configured first; its data is built here).
tavine_build_web() {
  "$TAVINE_ROOT/scripts/web" --build-only
}

# tavine_build DIR [cmake options...]
tavine_build() {
  local dir=$1
  shift
  cmake -S "$TAVINE_ROOT" -B "$TAVINE_ROOT/$dir" -G Ninja "$@"
  cmake --build "$TAVINE_ROOT/$dir" -j "$(nproc)"
}
