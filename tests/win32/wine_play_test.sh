#!/usr/bin/env bash
# The Windows game played under Wine: a private Xvfb and Wine prefix, the game
# in a scratch folder with the built data, where the first story opponent has
# one word the test knows ("猫", typed "neko"), a defense of 1 and a slow clock.
# Checked: the window with its title, menu bar and icon; the logo and the title
# screen in screenshots; the main menu opened from the keyboard; the first
# chapter won by typing through xdotool, which raises "sa"; quitting from the
# menu ends the game with exit code 0 and leaves no "temp.mid".
#
#   wine_play_test.sh TAVINE_EXE XWD_PROBE DATA_DIR SHOT_DIR
#
# Screenshots (PNG) of every step and the game's output stay in SHOT_DIR.
set -uo pipefail

exe="$(realpath "$1")"
probe="$(realpath "$2")"
data="$(realpath "$3")"
mkdir -p "$4"
shots="$(realpath "$4")"
rm -f "$shots"/*.png "$shots"/*.txt

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine.XXXXXX")"
xvfb_pid=""
game_pid=""
deadline=$((SECONDS + 600)) # one deadline for the whole test, for slow machines

cleanup() {
  [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -f "$work/game/output.txt" ]] && cp "$work/game/output.txt" "$shots/game_output.txt"
  rm -rf "$work"
}
trap cleanup EXIT

log() { echo "[$(printf '%4d' "$SECONDS") s] $*"; }
shot() { # shot NAME: the screen as $work/NAME.xwd and $shots/NAME.png
  xwd -root -silent >"$work/$1.xwd" 2>/dev/null && "$probe" "$work/$1.xwd" png "$shots/$1.png" >/dev/null 2>&1
}
die() {
  shot failed_here
  log "FAIL: $*"
  log "screenshots and the game's output: $shots"
  exit 1
}
# until_true WHAT COMMAND...: polls COMMAND until it succeeds, or dies at the deadline.
until_true() {
  local what=$1
  shift
  until "$@"; do
    ((SECONDS < deadline)) || die "$what"
    [[ -z "$game_pid" ]] || kill -0 "$game_pid" 2>/dev/null || die "the game ended while waiting: $what"
    sleep 0.1
  done
}

for tool in Xvfb xdotool xwd xprop wine wineboot wineserver tar gzip iconv; do
  command -v "$tool" >/dev/null || die "$tool is not installed"
done

# ---------------------------------------------------------------- the X server and Wine
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_true "Xvfb did not start" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine sees none of the machine's fonts, also while the prefix is made: the
# game has only the gothic shipped beside it, as on a Windows without one.
export FONTCONFIG_FILE="$(cd "$(dirname "$0")/../support" && pwd)/no_host_fonts.conf"
# The prefix is made with the display there: Wine keeps the desktop it finds then.
wineboot -i </dev/null >"$work/wineboot.txt" 2>&1 || die "wineboot failed: $(tail -n 3 "$work/wineboot.txt")"
log "Wine prefix ready on $DISPLAY"

# ---------------------------------------------------------------- the data set
game="$work/game"
mkdir -p "$game" "$work/ta"
cp "$exe" "$game/tavine.exe"
mkdir -p "$game/fonts"
cp "$font" "$game/fonts/"
cp "$data/ga" "$data/wa" "$data/type" "$game/"
tar -xf "$data/ta" -C "$work/ta" || die "cannot unpack ta"
tar -tf "$data/ta" >"$work/ta.list"
{
  gzip -dc "$work/ta/ch1" | iconv -f CP932 -t UTF-8 |
    awk '/^#defense,/ { print "#defense,1"; next } /^#speed,/ { print "#speed,1"; next } /^#end/ { print; exit } { print }'
  echo "猫,ねこ"
} | iconv -f UTF-8 -t CP932 | gzip -n -9 >"$work/ta/ch1.new" && mv "$work/ta/ch1.new" "$work/ta/ch1" || die "cannot rewrite ch1"
(cd "$work/ta" && tar --format=ustar -cf "$game/ta" -T "$work/ta.list") || die "cannot pack ta"

# ---------------------------------------------------------------- start
(cd "$game" && exec wine tavine.exe </dev/null >"$game/output.txt" 2>&1) &
game_pid=$!
wid=""
find_window() { wid="$(xdotool search --name 'Tavine' 2>/dev/null | head -n 1)"; [[ -n "$wid" ]]; }
until_true "no window titled Tavine appeared" find_window
title="$(xdotool getwindowname "$wid")"
[[ "$title" == "Tavine～" ]] || die "the window is titled \"$title\", not Tavine～"
log "ok: the window is titled $title"
# The whole list is read (an early match would end xprop by a broken pipe).
has_icon() { xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep 'Icon (32 x 32)' >/dev/null; }
until_true "the window has no 32 x 32 icon" has_icon
log "ok: the window has its icon"
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}')
((ww == 640)) || die "the window is $ww pixels wide, not 640"
bar=$((wh - 480))
((bar >= 15 && bar <= 60)) || die "no menu bar above the 640 x 480 picture (window $ww x $wh)"
log "ok: 640 x 480 under a menu bar of $bar pixels"

# colours WHAT X Y W H: distinct colours in a region of the last screenshot.
colours() { "$probe" "$work/$1.xwd" stats "$2" "$3" "$4" "$5" | awk '{print $1}'; }
picture_has() { shot "$1" && (($(colours "$1" "$wx" $((wy + bar)) 640 480) > $2)); }

until_true "the logo did not show" picture_has logo 1
log "ok: the logo shows"
# The title: the menu box with its two entries, and the wipe that brings it
# in over: two screenshots in a row the same.
menu_box() {
  [[ -f "$shots/title.png" ]] && mv "$work/title.xwd" "$work/before.xwd"
  shot title && (($(colours title $((wx + 150)) $((wy + bar + 300)) 190 50) > 8)) && [[ -f "$work/before.xwd" ]] &&
    "$probe" "$work/title.xwd" diff "$work/before.xwd" "$wx" $((wy + bar)) 640 480 | awk '{exit !($1 == 0)}'
}
until_true "the title screen did not show" menu_box
# still: the game area of two screenshots in a row is the same (for menu_open's reference).
menu_box_or_still() {
  [[ -f "$work/title.xwd" ]] && mv "$work/title.xwd" "$work/before.xwd"
  shot title && [[ -f "$work/before.xwd" ]] &&
    "$probe" "$work/title.xwd" diff "$work/before.xwd" "$wx" $((wy + bar)) 640 480 | awk '{exit !($1 == 0)}'
}
log "ok: the title screen shows"

# ---------------------------------------------------------------- the menu from the keyboard
xdotool windowfocus "$wid" 2>/dev/null
xdotool key --window "$wid" alt+m 2>/dev/null
menu_open() { shot menu_open && "$probe" "$work/menu_open.xwd" diff "$work/title.xwd" "$wx" $((wy + bar)) 200 100 | awk '{exit !($1 > 200)}'; }
until_true "Alt+M did not open the main menu" menu_open
log "ok: Alt+M opens the main menu"
xdotool key --window "$wid" Escape Escape 2>/dev/null
menu_closed() { shot menu_closed && "$probe" "$work/menu_closed.xwd" diff "$work/title.xwd" "$wx" $((wy + bar)) 200 100 | awk '{exit !($1 < 50)}'; }
until_true "Escape did not close the main menu" menu_closed
log "ok: Escape closes it again"

# ---------------------------------------------------------------- the first chapter
# Enter moves the title, the list and the story on; in the fight only the
# word is typed (Enter would be a miss, and misses take the word's time). The
# battle frame is known by its dark blue border left and right of the word box.
progress() { [[ -s "$game/sa" ]] && (($(od -An -tu1 -N1 "$game/sa") > 0)); }
in_battle() {
  shot story && [[ "$("$probe" "$work/story.xwd" probe $((wx + 10)) $((wy + bar + 431)) $((wx + 630)) $((wy + bar + 390)))" == "29 39 67
29 39 67" ]]
}
until progress; do
  ((SECONDS < deadline)) || die "the first chapter was not won (sa holds $(od -An -tu1 -N1 "$game/sa" 2>/dev/null))"
  kill -0 "$game_pid" 2>/dev/null || die "the game ended during the story"
  if in_battle; then
    xdotool type --window "$wid" --delay 60 neko 2>/dev/null
  else
    xdotool key --window "$wid" Return 2>/dev/null
  fi
  sleep 0.2
done
shot chapter_won
log "ok: the first chapter is won and \"sa\" holds $(od -An -tu1 -N1 "$game/sa")"

# ---------------------------------------------------------------- quitting
# The closing event plays on; once a screen stands still, the menu's last
# item ends the game.
until_true "the screen after the chapter did not settle" menu_box_or_still
xdotool key --window "$wid" alt+m 2>/dev/null
until_true "Alt+M did not open the main menu after the chapter" menu_open
xdotool key --window "$wid" Up Return 2>/dev/null
pid=$game_pid
game_pid="" # until_true must not take the end it waits for as a failure
ended() { ! kill -0 "$pid" 2>/dev/null; }
until_true "the game did not end from its menu" ended
game_pid=$pid
wait "$game_pid"
status=$?
game_pid=""
((status == 0)) || die "the game ended with exit code $status"
[[ -e "$game/temp.mid" ]] && die "temp.mid was left behind"
log "ok: quitting from the menu ends the game with exit code 0 and leaves no temp.mid"
