# Shared by scripts/play and scripts/test: install what the build needs, then
# configure and build code and data in build/ (and, when asked, a sanitizer
# build in build-asan/).
set -euo pipefail
TAVINE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the game and the tests need.
TAVINE_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libfluidsynth-dev libx11-dev
  fonts-ipafont-gothic timgm6mb-soundfont
  librsvg2-bin abcmidi sox gzip tar
  xvfb xdotool x11-utils x11-apps openbox xfwm4
)

tavine_install_packages() {
  local missing=()
  local p
  for p in "${TAVINE_PACKAGES[@]}"; do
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

# tavine_build DIR [cmake options...]
tavine_build() {
  local dir=$1
  shift
  cmake -S "$TAVINE_ROOT" -B "$TAVINE_ROOT/$dir" -G Ninja "$@"
  cmake --build "$TAVINE_ROOT/$dir" -j "$(nproc)"
}
