#!/usr/bin/env bash
# The installed game as a player meets it: installs the build into a scratch
# tree, starts the installed launcher with HOME in a scratch folder inside an
# X server, and checks the player's folder it prepares, the progress file the
# title writes and a clean exit. Then moves the installation and starts it
# again: the links must follow, the player's own files and links must stay.
#
#   install_test.sh CMAKE BUILD_DIR [KEEP_DIR]
#
# The game runs in a private Xvfb; no sound card is needed: SDL plays into
# its dummy driver. A failure keeps the screen and the game's output in
# KEEP_DIR.
set -uo pipefail

cmake_command=$1
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-install.XXXXXX")
xvfb_pid=""
game_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
[[ -x "$build/tests/e2e/xwd_probe" ]] && x_xwd_probe="$build/tests/e2e/xwd_probe"
x_test_begin 240 "${3:-}"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  x_keep_failure "$*"
}
die() {
  echo "FAIL: $*" >&2
  x_keep_failure "$*"
  for f in "$work"/game-*.txt; do
    [[ -s "$f" ]] && sed "s|^|  $(basename "$f"): |" "$f" >&2
  done
  exit 1
}
pass() { echo "ok: $*"; }

expected_files="bin/tavine
libexec/tavine/tavine
share/applications/tavine.desktop
share/doc/tavine/README.md
share/doc/tavine/changelog.gz
share/doc/tavine/copyright
share/games/tavine/ga
share/games/tavine/ta
share/games/tavine/type
share/games/tavine/wa
share/icons/hicolor/128x128/apps/tavine.png
share/icons/hicolor/16x16/apps/tavine.png
share/icons/hicolor/22x22/apps/tavine.png
share/icons/hicolor/24x24/apps/tavine.png
share/icons/hicolor/256x256/apps/tavine.png
share/icons/hicolor/32x32/apps/tavine.png
share/icons/hicolor/48x48/apps/tavine.png
share/icons/hicolor/512x512/apps/tavine.png
share/icons/hicolor/64x64/apps/tavine.png
share/icons/hicolor/scalable/apps/tavine.svg
share/man/man6/tavine.6.gz
share/metainfo/org.tavine.tavine.metainfo.xml"

check_tree() { # check_tree ROOT HOW
  local listed
  listed=$(cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  if [[ "$listed" == "$expected_files" ]]; then
    pass "$2 installs the expected files"
  else
    fail "$2 installed:"$'\n'"$listed"
  fi
  [[ -x "$1/bin/tavine" && -x "$1/libexec/tavine/tavine" ]] || fail "$2: launcher or game not executable"
}

# ---------------------------------------------------------------- install
"$cmake_command" --install "$build" --prefix "$work/prefix" >"$work/install-prefix.txt" 2>&1 ||
  die "cmake --install --prefix failed: $(cat "$work/install-prefix.txt")"
check_tree "$work/prefix" "--prefix"
# The README's "cmake --install build --prefix ~/.local": the shared data and
# the player's own folder ($XDG_DATA_HOME/tavine) stay apart, so that a later
# install elsewhere is never taken for files of the player's own.
"$cmake_command" --install "$build" --prefix "$work/local-home/.local" >"$work/install-local.txt" 2>&1 ||
  die "cmake --install --prefix ~/.local failed: $(cat "$work/install-local.txt")"
if [[ -e "$work/local-home/.local/share/tavine" ]]; then
  fail "--prefix ~/.local installs into the player's own folder: $(ls "$work/local-home/.local/share/tavine")"
else
  pass "--prefix ~/.local keeps the shared data (share/games/tavine) apart from the player's folder"
fi
DESTDIR="$work/dest" "$cmake_command" --install "$build" --prefix /usr >"$work/install-destdir.txt" 2>&1 ||
  die "cmake --install with DESTDIR failed: $(cat "$work/install-destdir.txt")"
root="$work/dest/usr"
check_tree "$root" "DESTDIR"

for member in ga wa ta type; do
  cmp -s "$build/data/$member" "$root/share/games/tavine/$member" || fail "installed $member differs from the build's"
done
if command -v desktop-file-validate >/dev/null; then
  if out=$(desktop-file-validate "$root/share/applications/tavine.desktop" 2>&1) && [[ -z "$out" ]]; then
    pass "desktop entry validates"
  else
    fail "desktop-file-validate: $out"
  fi
fi
# PNG signature, then the IHDR width and height.
icon_head=$(od -An -tx1 -N24 "$root/share/icons/hicolor/32x32/apps/tavine.png" | tr -d ' \n')
if [[ "$icon_head" == 89504e470d0a1a0a0000000d49484452*0000002000000020 ]]; then
  pass "icon is a 32 x 32 PNG"
else
  fail "icon header $icon_head"
fi

# ---------------------------------------------------------------- launcher refusals
# No HOME and no XDG_DATA_HOME: nowhere to keep progress.
# (From a terminal with no desktop: standard error alone.)
out=$(env -u HOME -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/tavine" 2>&1)
rc=$?
if [[ $rc -ne 0 && "$out" == tavine:* && "$out" == *HOME* ]]; then pass "no HOME: plain message ($out)"; else fail "no HOME: rc $rc, '$out'"; fi
# A HOME in which nothing can be created (a plain file stands in its way;
# permissions would not stop a root user).
touch "$work/not-a-folder"
out=$(env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/not-a-folder/home" "$root/bin/tavine" 2>&1)
rc=$?
if [[ $rc -ne 0 && "$out" == *"cannot create the folder"* ]]; then pass "unusable HOME: plain message"; else fail "unusable HOME: rc $rc, '$out'"; fi

# ---------------------------------------------------------------- launcher arguments
# --help and --version are answered wherever they stand, as the game answers
# them, and start no game: no player folder is made.
version=$("$root/libexec/tavine/tavine" --version)
answer_home="$work/answer-home"
while IFS='|' read -r args expected; do
  read -ra argv <<<"$args"
  out=$(env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$answer_home" "$root/bin/tavine" "${argv[@]}" 2>&1)
  rc=$?
  # shellcheck disable=SC2053 # the expected answer is a pattern
  if [[ $rc -eq 0 && "$out" == $expected && ! -e "$answer_home" ]]; then
    pass "tavine $args answers and starts no game"
  else
    fail "tavine $args: rc $rc, '$out'$([[ -e "$answer_home" ]] && echo ', a player folder was made')"
  fi
done <<EOF
--version|$version
--fullscreen --version|$version
-h|Usage: tavine*Any other argument is passed*
story.txt --help|Usage: tavine*
EOF

# Any other argument goes on to the game, so a refusal is the launcher's own,
# and on the desktop the box shows exactly its text (xmessage takes no "--"
# as the end of its options and would show it). A stand-in xmessage, with no
# zenity or kdialog before it, records what it is asked.
stand_in="$work/stand-in-xmessage"
mkdir -p "$stand_in"
for tool in readlink dirname mkdir ln mv rm sed cat; do
  ln -sf "$(command -v "$tool")" "$stand_in/$tool"
done
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/xmessage-args.txt"\n' "$stand_in" >"$stand_in/xmessage"
chmod 755 "$stand_in/xmessage"
out=$(env -u HOME -u XDG_DATA_HOME -u WAYLAND_DISPLAY DISPLAY=:stand-in PATH="$stand_in" \
  "$root/bin/tavine" --no-such-option 2>&1)
rc=$?
text="Tavine cannot start: HOME is not set to a folder, so there is nowhere to keep your progress"
asked=$(cat "$stand_in/xmessage-args.txt" 2>/dev/null)
if [[ $rc -eq 1 && "$out" == "tavine: HOME is not set"* && "$(tail -n 1 <<<"$asked")" == "$text" ]] &&
  ! grep -qx -- "--" <<<"$asked"; then
  pass "an unknown argument is passed on; xmessage shows exactly the refusal"
else
  fail "unknown argument with xmessage: rc $rc, '$out', xmessage asked: ${asked:-(nothing)}"
fi

# ---------------------------------------------------------------- X server
start_xvfb || die "Xvfb did not start"
export SDL_AUDIODRIVER=dummy

# ---------------------------------------------------------------- launcher refusals on the desktop
# Started from the desktop menu the launcher has no terminal: each refusal
# shows a box too (xmessage here; zenity or kdialog first where they are),
# says the same on standard error, and exits 1 once the box is closed.
# refused_in_box NAME WORDS [ENV...]
refused_in_box() {
  local name=$1 words=$2
  shift 2
  x_game_log="$work/game-refused-$name"
  start_game "$work" env "$@" "$root/bin/tavine"
  local wid=""
  wait_for_window --name '^Tavine$'
  # The box (xmessage, not the game) drawn and standing still.
  x_still_passes=0 wait_for_still "refused-$name" true
  xdotool windowfocus --sync "$wid" key Return 2>/dev/null || xdotool windowfocus "$wid" key Return
  if ! wait_for_exit; then
    fail "$name: the launcher did not end once its box was closed ($x_wait_why)"
    kill -KILL "$game_pid" 2>/dev/null
    game_pid=""
    return
  fi
  if [[ $game_status -eq 1 ]] && grep -qF -- "$words" "$x_game_log.stderr.txt"; then
    pass "$name: a box and standard error say \"$words\"; exit 1"
  else
    fail "$name: exit $game_status, standard error: $(cat "$x_game_log.stderr.txt")"
  fi
}
if command -v xmessage >/dev/null; then
  no_tools="$work/no-dialog-tools" # a PATH on which the launcher finds xmessage but no zenity or kdialog
  mkdir -p "$no_tools"
  for tool in sh env mkdir readlink dirname ln mv rm sed printf cat setpriv xmessage; do
    [[ -x "$(command -v "$tool")" ]] && ln -sf "$(command -v "$tool")" "$no_tools/$tool"
  done
  refused_in_box no_home "HOME is not set" -u HOME -u XDG_DATA_HOME PATH="$no_tools"
  printf 'not a folder' >"$work/data-home-file"
  refused_in_box data_home_is_a_file "cannot create the folder $work/data-home-file/tavine" \
    XDG_DATA_HOME="$work/data-home-file" PATH="$no_tools"
  # A player folder the launcher cannot link into: not the player's to write
  # (as root, the launcher runs as nobody there).
  locked="$work/locked-data-home"
  mkdir -p "$locked/tavine"
  chmod 755 "$work" "$locked"
  if [[ "$(id -u)" -eq 0 ]]; then
    chmod -R a+rX "$work/dest"
    refused_in_box cannot_link "cannot link the game data into $locked/tavine" XDG_DATA_HOME="$locked" \
      PATH="$no_tools" setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
  else
    chmod 555 "$locked/tavine"
    refused_in_box cannot_link "cannot link the game data into $locked/tavine" XDG_DATA_HOME="$locked" \
      PATH="$no_tools"
    chmod 755 "$locked/tavine"
  fi
else
  echo "skip: no xmessage, the launcher's own box is not shown"
fi
# zenity comes first where it is: asked with the message, markup made plain.
fake="$work/fake-zenity"
mkdir -p "$fake"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/zenity-args.txt"\n' "$fake" >"$fake/zenity"
chmod 755 "$fake/zenity"
out=$(env -u HOME -u XDG_DATA_HOME PATH="$fake:$PATH" "$root/bin/tavine" 2>&1)
rc=$?
if [[ $rc -eq 1 && -f "$fake/zenity-args.txt" ]] && grep -qx -- "--error" "$fake/zenity-args.txt" &&
  grep -qF -- "--text=Tavine cannot start: HOME is not set" "$fake/zenity-args.txt"; then
  pass "zenity: the refusal is shown with zenity --error"
else
  fail "zenity: rc $rc, '$out', asked: $(cat "$fake/zenity-args.txt" 2>/dev/null)"
fi

# run_game NAME LAUNCHER WAIT_FOR_FILE [ARG...]: starts the launcher with the
# arguments and the player environment set by the caller, waits for the
# game's window (and the file, if named), then ends the game with SIGTERM and
# checks exit code 0.
run_game() {
  local name=$1 launcher=$2 wait_file=$3
  shift 3
  x_game_log="$work/game-$name"
  start_game "$work" "$launcher" "$@"
  local wid=""
  wait_for_window --all --pid "$game_pid" --name Tavine
  pass "$name: window $(xdotool getwindowname "$wid")"
  if [[ -n "$wait_file" ]]; then
    wait_for_file "$wait_file" || fail "$name: $(basename "$wait_file") not written ($x_wait_why)"
  fi
  kill -TERM "$game_pid"
  wait_for_exit || die "$name: the game did not end after SIGTERM ($x_wait_why)"
  local rc=$game_status
  if [[ $rc -eq 0 ]]; then pass "$name: exit code 0"; else fail "$name: exit code $rc"; fi
}

check_link() { # check_link LINK TARGET
  if [[ -L "$1" && "$(readlink "$1")" == "$2" ]]; then
    return 0
  fi
  fail "$1 -> $(readlink "$1" 2>/dev/null || echo '(not a link)'), expected $2"
  return 1
}

# ---------------------------------------------------------------- first start
# A HOME with a space in it, and a relative XDG_DATA_HOME, which must be
# ignored. The player folder already holds a link of an installation that is
# gone (replaced), a link of the player's own to a modded "wa" (kept) and a
# note (untouched).
home="$work/player home"
player="$home/.local/share/tavine"
mkdir -p "$player" "$work/mods"
cp "$root/share/games/tavine/wa" "$work/mods/wa"
ln -s "/gone/usr/share/tavine/ta" "$player/ta"
ln -s "$work/mods/wa" "$player/wa"
echo "my notes" >"$player/notes.txt"

export HOME="$home" XDG_DATA_HOME="relative/data"
# An argument the game does not know: passed on, and the game says it ignores it.
run_game first "$root/bin/tavine" "$player/sa" --no-such-option
if grep -qF "tavine: arguments ignored" "$work/game-first.stderr.txt"; then
  pass "first: the game got the launcher's argument and ignored it"
else
  fail "first: the game's standard error: $(cat "$work/game-first.stderr.txt")"
fi
all_links=1
for member in ga ta type; do
  check_link "$player/$member" "$root/share/games/tavine/$member" || all_links=0
done
check_link "$player/wa" "$work/mods/wa" || all_links=0
[[ $all_links -eq 1 ]] && pass "first: links to the shared data, the player's own wa link kept"
[[ "$(cat "$player/notes.txt")" == "my notes" ]] || fail "first: the player's note changed"
if [[ -f "$player/sa" && "$(od -An -tu1 "$player/sa" | tr -d ' ')" == "0" ]]; then
  pass "first: the title wrote the progress file (one byte, 0)"
else
  fail "first: progress file: $(ls -l "$player/sa" 2>&1)"
fi
[[ -e "$player/temp.mid" ]] && fail "first: temp.mid left behind after the quit"
[[ -n "$(ls -A "$player" | grep -v -x -e ga -e wa -e ta -e type -e sa -e notes.txt)" ]] &&
  fail "first: stray files: $(ls -A "$player")"

# ---------------------------------------------------------------- moved installation
# The whole tree moves (a path with a space again); the next start relinks.
# Progress is kept.
mkdir -p "$work/moved here"
mv "$work/dest/usr" "$work/moved here/usr"
root="$work/moved here/usr"
printf '\007' >"$player/sa"
unset XDG_DATA_HOME
run_game moved "$root/bin/tavine" ""
all_links=1
for member in ga ta type; do
  check_link "$player/$member" "$root/share/games/tavine/$member" || all_links=0
done
check_link "$player/wa" "$work/mods/wa" || all_links=0
[[ $all_links -eq 1 ]] && pass "moved: links follow the installation"
[[ "$(od -An -tu1 "$player/sa" | tr -d ' ')" == "7" ]] || fail "moved: progress changed to $(od -An -tu1 "$player/sa")"

if [[ $failures -gt 0 ]]; then
  die "$failures check(s) failed"
fi
echo "all install checks passed"
