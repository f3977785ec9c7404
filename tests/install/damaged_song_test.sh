#!/usr/bin/env bash
# A player's own "wa" whose songs are cut short (a broken download, a mod
# gone wrong): the installed game must still show its title and quit on
# SIGTERM, with the music silent rather than the game frozen.
#
#   damaged_song_test.sh CMAKE BUILD_DIR [KEEP_DIR]
#
# The game runs in a private Xvfb; SDL plays into its dummy audio driver,
# which still runs the synthesizer. A failure keeps the screen and the game's
# output in KEEP_DIR.
set -uo pipefail

cmake_command=$1
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-song.XXXXXX")
xvfb_pid=""
game_pid=""

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
[[ -x "$build/tests/e2e/xwd_probe" ]] && x_xwd_probe="$build/tests/e2e/xwd_probe"
x_test_begin 240 "${3:-}"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
die() {
  echo "FAIL: $*" >&2
  x_keep_failure "$*"
  exit 1
}

"$cmake_command" --install "$build" --prefix "$work/prefix" >"$work/install.txt" 2>&1 ||
  die "cmake --install failed: $(cat "$work/install.txt")"

# The same archive with every song member cut to half its length.
mkdir -p "$work/wa" "$work/home/.local/share/tavine"
tar -xf "$work/prefix/share/games/tavine/wa" -C "$work/wa" || die "cannot unpack wa"
members=$(tar -tf "$work/prefix/share/games/tavine/wa")
for member in $members; do
  if [[ "$member" == *.mgz ]]; then
    size=$(stat -c %s "$work/wa/$member")
    head -c $((size / 2)) "$work/wa/$member" >"$work/cut" && mv "$work/cut" "$work/wa/$member"
  fi
done
# shellcheck disable=SC2086 # one word per member name
tar --format=ustar -cf "$work/home/.local/share/tavine/wa" -C "$work/wa" $members || die "cannot pack wa"

start_xvfb || die "Xvfb did not start"
export SDL_AUDIODRIVER=dummy HOME="$work/home"
unset XDG_DATA_HOME

start_game "$work" "$work/prefix/bin/tavine"
wait_for_window --all --pid "$game_pid" --name Tavine
# The title and its song come after the logo: the title writes the progress file.
wait_for_file "$HOME/.local/share/tavine/sa" || die "the title did not open ($x_wait_why)"
# Let the song play on for a while: a player that froze on it would not take
# the signal below.
sleep 2
kill -TERM "$game_pid"
wait_for_exit || die "the game froze on a damaged song: no end after SIGTERM ($x_wait_why)"
rc=$game_status
[[ $rc -eq 0 ]] || die "exit code $rc"
echo "ok: damaged songs leave the game responsive; it quit with exit code 0"
