#!/usr/bin/env bash
# A player's own "wa" whose songs are cut short (a broken download, a mod
# gone wrong): the installed game must still show its title and quit on
# SIGTERM, with the music silent rather than the game frozen.
#
#   damaged_song_test.sh CMAKE BUILD_DIR
#
# Uses DISPLAY when it is set, otherwise a private Xvfb; SDL plays into its
# dummy audio driver, which still runs the synthesizer.
set -uo pipefail

cmake_command=$1
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-song.XXXXXX")
xvfb_pid=""
game_pid=""

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
die() {
  echo "FAIL: $*" >&2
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

if [[ -z "${DISPLAY:-}" ]]; then
  start_xvfb 321 360 || die "no display, and no free display for Xvfb between :321 and :360"
fi
export SDL_AUDIODRIVER=dummy HOME="$work/home"
unset XDG_DATA_HOME

"$work/prefix/bin/tavine" >"$work/stdout.txt" 2>"$work/stderr.txt" &
game_pid=$!
wait_for_window 150 --all --pid "$game_pid" --name Tavine
# The title and its song come after the logo.
for _ in $(seq 150); do
  [[ -e "$HOME/.local/share/tavine/sa" ]] && break
  sleep 0.1
done
[[ -e "$HOME/.local/share/tavine/sa" ]] || die "the title did not open within 15 s"
sleep 2
kill -TERM "$game_pid"
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
  die "the game froze on a damaged song: no end within 10 s of SIGTERM"
fi
wait "$game_pid"
rc=$?
game_pid=""
[[ $rc -eq 0 ]] || die "exit code $rc"
echo "ok: damaged songs leave the game responsive; it quit with exit code 0"
