#!/usr/bin/env bash
# The Debian package as a distribution and a software centre take it: builds
# the package of this build with CPack into a scratch folder, then runs
# lintian (every level, pedantic included), appstreamcli on the metainfo and
# the installed tree, and desktop-file-validate on the desktop entry; all must
# be silent. Also checks the layout Debian wants of a game (the launcher in
# /usr/games, still finding the game and its data from there) and the icon
# at every size.
#
#   package_test.sh CPACK BUILD_DIR
set -uo pipefail

cpack_command=$1
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  exit 1
}
pass() { echo "ok: $*"; }

for tool in lintian appstreamcli desktop-file-validate dpkg-deb; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/test installs it)"
done

# ---------------------------------------------------------------- build
"$cpack_command" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  die "cpack failed: $(cat "$work/cpack.txt")"
debs=("$work"/out/tavine_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || die "cpack made no single tavine_*.deb: $(ls "$work/out")"
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/root" || die "dpkg-deb cannot unpack $deb"
root=$work/root/usr

# ---------------------------------------------------------------- lintian
# A build not configured with Debian's build flags (scripts/play and
# scripts/test pass them) cannot have the hardened game: say so, and check
# the rest.
suppress=()
if ! grep -q '^CMAKE_CXX_FLAGS:STRING=.*-D_FORTIFY_SOURCE' "$build/CMakeCache.txt"; then
  echo "note: this build has no dpkg-buildflags hardening; the hardening tags are left out of the lintian check"
  suppress=(--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro)
fi
lintian -I -E --pedantic --color never "${suppress[@]}" "$deb" >"$work/lintian.txt" 2>"$work/lintian-err.txt"
tags=$(grep -E '^[EWIPXCO]: ' "$work/lintian.txt")
if [[ -z "$tags" ]]; then
  pass "lintian -I -E --pedantic reports nothing"
else
  fail "lintian reports:"$'\n'"$tags"
fi
if grep -qv 'running with root privileges is not recommended' "$work/lintian-err.txt"; then
  fail "lintian complained: $(cat "$work/lintian-err.txt")"
fi

# ---------------------------------------------------------------- AppStream
metainfo=("$root"/share/metainfo/*.metainfo.xml)
if [[ ${#metainfo[@]} -ne 1 || ! -f "${metainfo[0]}" ]]; then
  fail "no single metainfo file in share/metainfo"
else
  out=$(appstreamcli validate --no-net --pedantic "${metainfo[0]}" 2>&1)
  if [[ $? -eq 0 && "$out" != *"P: "* && "$out" != *"I: "* && "$out" != *"W: "* && "$out" != *"E: "* ]]; then
    pass "appstreamcli validate --pedantic: $(basename "${metainfo[0]}") is clean"
  else
    fail "appstreamcli validate --pedantic:"$'\n'"$out"
  fi
  for lang in en ja; do
    what=(summary description)
    for element in "${what[@]}"; do
      if [[ $lang == en ]]; then
        grep -q "<$element>" "${metainfo[0]}" || fail "metainfo has no $element in English"
      else
        grep -q "<$element xml:lang=\"ja\">\|<p xml:lang=\"ja\">" "${metainfo[0]}" || fail "metainfo has no $element in Japanese"
      fi
    done
  done
  for element in '<screenshot' '<content_rating type="oars-' '<release version=".*" date="[0-9-]*"' '<category>Game</category>'; do
    grep -q "$element" "${metainfo[0]}" || fail "metainfo lacks $element"
  done
fi
out=$(appstreamcli validate-tree --no-net --pedantic "$work/root" 2>&1)
if [[ $? -eq 0 && "$out" != *"P: "* && "$out" != *"I: "* && "$out" != *"W: "* && "$out" != *"E: "* ]]; then
  pass "appstreamcli validate-tree: metainfo, desktop entry and icons agree"
else
  fail "appstreamcli validate-tree --pedantic:"$'\n'"$out"
fi

# ---------------------------------------------------------------- desktop entry
entry=$root/share/applications/tavine.desktop
if out=$(desktop-file-validate "$entry" 2>&1) && [[ -z "$out" ]]; then
  pass "desktop-file-validate: tavine.desktop is clean"
else
  fail "desktop-file-validate:"$'\n'"$out"
fi
for key in 'Name\[ja\]' Keywords 'Keywords\[ja\]' Icon; do
  grep -q "^$key=." "$entry" || fail "the desktop entry has no $key"
done

# ---------------------------------------------------------------- icons
# PNG width and height: the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 16 22 24 32 48 64 128 256 512; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/tavine.png
  if [[ ! -f "$png" ]]; then
    fail "no ${size}x${size} icon"
  elif [[ "$(png_size "$png")" != "${size}x${size}" ]]; then
    fail "the ${size}x${size} icon is $(png_size "$png")"
  fi
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/tavine.svg" 2>/dev/null || fail "no scalable icon"

# ---------------------------------------------------------------- layout
[[ -x "$root/games/tavine" ]] || fail "no launcher /usr/games/tavine"
[[ ! -e "$root/bin" ]] || fail "the package still has /usr/bin: $(ls "$root/bin")"
# From /usr/games, the launcher must find the game and prepare the player's
# folder with links to the package's data (the game itself then stops for
# want of a display).
mkdir -p "$work/home"
env -i PATH=/usr/bin:/bin HOME="$work/home" SDL_AUDIODRIVER=dummy "$root/games/tavine" >"$work/launcher.txt" 2>&1
for member in ga wa ta type; do
  link=$work/home/.local/share/tavine/$member
  if [[ "$(readlink "$link")" != "$(realpath "$root/share/games/tavine/$member")" ]]; then
    fail "the launcher in /usr/games links $member to '$(readlink "$link")': $(cat "$work/launcher.txt")"
  fi
done
grep -q "reinstall" "$work/launcher.txt" && fail "the launcher in /usr/games misses the game: $(cat "$work/launcher.txt")"

((failures == 0)) || exit 1
pass "the package is clean"
