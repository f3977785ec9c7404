#!/usr/bin/env bash
# The Windows game played under Wine: a private Xvfb and Wine prefix, the game
# in a scratch folder with the built data, where the first story opponent has
# one word the test knows ("猫", typed "neko"), a defense of 1 and a slow clock.
# Checked: the window with its title, menu bar and icon; the logo and the title
# screen in screenshots; the main menu opened from the keyboard; the first
# chapter won by typing through xdotool, which raises "sa"; quitting from the
# menu ends the game with exit code 0 and leaves no "temp.mid".
#
# Wine sees none of the machine's fonts: the game has only the IPAGothic
# shipped beside it (in "fonts\", as the packages ship it), the stand-in for
# MS Gothic's metrics. Its text is checked against the Linux build's, played
# first to the same screens in the same X server: the title menu's entries,
# the story's first words, and a fight's word and romaji guide, at the same
# places with ink alike.
# Then the game once more: its size steps (Ctrl with +, - and 0), and the
# end of the session. Last, the same game with no font at all tells the
# player so and ends, never shows an empty game.
#
#   wine_play_test.sh TAVINE_EXE XWD_PROBE DATA_DIR SHOT_DIR FONT LINUX_TAVINE
#
# Screenshots (PNG) of every step and the game's output stay in SHOT_DIR.
# Every key the game's scenes take is pressed on a still, final picture of
# the screen that takes it (tests/support/xvfb.sh: wait_for_still), and every
# wait runs to the test's one deadline.
set -uo pipefail

exe="$(realpath "$1")"
probe="$(realpath "$2")"
data="$(realpath "$3")"
mkdir -p "$4"
shots="$(realpath "$4")"
font="$(realpath "$5")"
linux_tavine="$(realpath "$6")"
rm -f "$shots"/*.png "$shots"/*.txt

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine.XXXXXX")"
xvfb_pid=""
game_pid=""
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
x_test_begin 600 # one deadline for the whole test, for slow machines

cleanup() {
  [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  end_game_and_xvfb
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
  wait_for "$@" && return 0
  [[ "$x_wait_why" == "the game ended" ]] && die "the game ended while waiting: $what"
  die "$what"
}

[[ -f "$font" ]] || die "no font to ship at $font"
[[ -x "$linux_tavine" ]] || die "no Linux build of the game at $linux_tavine"
for tool in Xvfb xdotool xwd xprop xwininfo comm wine wineboot wineserver tar gzip iconv; do
  command -v "$tool" >/dev/null || die "$tool is not installed"
done

# ---------------------------------------------------------------- the X server and Wine
start_xvfb 1400x1100x24 || die "Xvfb did not start"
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

# ---------------------------------------------------------------- the Linux build's pictures
# The same data played by the Linux build, with the machine's fonts, to the
# title and to the first fight's word: the pictures the Windows game's text
# is held against.
linux="$work/linux"
mkdir -p "$linux"
cp "$game/ga" "$game/wa" "$game/ta" "$game/type" "$linux/"
(cd "$linux" && exec env -u FONTCONFIG_FILE SDL_AUDIODRIVER=dummy "$linux_tavine" </dev/null >"$linux/output.txt" 2>&1) &
game_pid=$!
find_linux_window() { wid="$(xdotool search --pid "$game_pid" --name 'Tavine' 2>/dev/null | head -n 1)"; [[ -n "$wid" ]]; }
until_true "the Linux build's window did not appear" find_linux_window
# geometry: the window's place and the height of its menu bar.
geometry() {
  read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}')
  bar=$((wh - 480))
}
sized() { geometry && ((ww == 640 && bar >= 15 && bar <= 60)); }
until_true "the Linux build's window is not 640 x 480 under a menu bar" sized
colours() { "$probe" "$work/$1.xwd" stats "$2" "$3" "$4" "$5" | awk '{print $1}'; }
# still WHAT NAME TEST [ARGS]: grabs NAME until TEST holds on a still picture
# of the game area, the game run on (the shared wait_for_still), or dies;
# still_in RECT WHAT NAME TEST [ARGS] the same on a rectangle of it.
still() {
  local what=$1
  shift
  x_game_area "$wx" $((wy + bar))
  wait_for_still "$@" && return 0
  die "$what ($x_wait_why)"
}
still_in() {
  local rect=$1 what=$2
  shift 2
  x_game_area "$wx" $((wy + bar))
  wait_for_still_in "$rect" "$@" && return 0
  die "$what ($x_wait_why)"
}
# The title: the menu box with its entries, white text on the box.
entries_shown() {
  "$probe" "$work/$1.xwd" textlike "$work/$1.xwd" $((wx + 150)) $((wy + bar + 296)) $((wx + 150)) $((wy + bar + 296)) 190 54 255 255 255 >/dev/null
}
# The fight: its dark blue border left and right of the word box.
fight_seen() {
  [[ "$("$probe" "$work/$1.xwd" probe $((wx + 10)) $((wy + bar + 431)) $((wx + 630)) $((wy + bar + 390)))" == "29 39 67
29 39 67" ]]
}
fight_shown() { shot "$1" && fight_seen "$1"; }
# The word (black ink) in the word box, which is empty while a hit runs its
# course; it shows once the fight takes keys again.
word_ink() {
  "$probe" "$work/$1.xwd" textlike "$work/$1.xwd" $((wx + 19)) $((wy + bar + 362)) $((wx + 19)) $((wy + bar + 362)) 600 20 0 0 0 >/dev/null
}
word_here() { fight_seen "$1" && word_ink "$1"; }
# The word box: the time bar under it shrinks by design.
word_box="16 359 608 69"
changed_from() { (($("$probe" "$work/$1.xwd" diff "$work/$2.xwd" "$wx" $((wy + bar)) 640 480) > 200)); }
# to_fight NAME STORY: from the story's first words (STORY, still), Enter for
# each line, each once the screen it changed to stands (the last one's wipe
# into the fight has ended), until the fight shows; then its first word.
to_fight() {
  cp "$work/$2.xwd" "$work/$1_before.xwd"
  until fight_seen "$1_before"; do
    xdotool key --window "$wid" Return 2>/dev/null
    still "Enter in the story changed nothing" "$1_step" changed_from "$1_before"
    cp "$work/$1_step.xwd" "$work/$1_before.xwd"
  done
  still_in "$word_box" "the fight's word did not show" "$1" word_here
}
# to_story NAME: from the title, Enter on the story and on its first chapter;
# the event's first words (white, in the middle of the screen) once they show
# by themselves after the opening pause, no key pressed meanwhile. The list's
# portrait winks by design: the list's side alone must stand still.
differs_from() { (($("$probe" "$work/$1.xwd" diff "$work/$2.xwd" "$wx" $((wy + bar)) 640 480) > 10000)); }
story_words() {
  differs_from "$1" "$2" &&
    "$probe" "$work/$1.xwd" textlike "$work/$1.xwd" $((wx + 96)) $((wy + bar + 218)) $((wx + 96)) $((wy + bar + 218)) 540 22 255 255 255 >/dev/null
}
to_story() {
  cp "$work/$2.xwd" "$work/$1_title.xwd"
  xdotool key --window "$wid" Return 2>/dev/null
  still_in "0 0 270 480" "Enter on the title did not open the story's list" "$1_list" differs_from "$1_title"
  xdotool key --window "$wid" Return 2>/dev/null
  still "the story's first words did not show" "$1" story_words "$1_list"
}
still "the Linux build's title did not show" linux_title entries_shown
cp "$work/linux_title.xwd" "$work/linux_title_ref.xwd"
lx=$wx
ly=$((wy + bar))
to_story linux_story linux_title
cp "$work/linux_story.xwd" "$work/linux_story_ref.xwd"
to_fight linux_fight linux_story
cp "$work/linux_fight.xwd" "$work/linux_fight_ref.xwd"
"$probe" "$work/linux_title_ref.xwd" png "$shots/linux_title_game.png" "$lx" "$ly" 640 480 >/dev/null 2>&1
"$probe" "$work/linux_fight_ref.xwd" png "$shots/linux_fight_game.png" "$lx" "$ly" 640 480 >/dev/null 2>&1
kill "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
game_pid=""
log "ok: the Linux build's title and first word are the pictures to match"
# text_like WHAT NAME X Y W H R G B: the text in a rectangle of the game area
# of NAME.xwd against the Linux build's picture of the same screen.
text_like() {
  local what=$1 name=$2 ref=$3 x=$4 y=$5 w=$6 h=$7
  shift 7
  local verdict
  verdict="$("$probe" "$work/$name.xwd" textlike "$work/$ref" $((wx + x)) $((wy + bar + y)) $((lx + x)) $((ly + y)) "$w" "$h" "$@")" ||
    die "$what does not show as on Linux: $verdict"
  log "ok: $what shows as on Linux ($verdict)"
}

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
geometry
# The window opens at the screen's top left corner: its picture just inside the frame.
((wx >= 0 && wx < 16 && wy >= 0 && wy < 64)) || die "the window's picture is at $wx,$wy, not at the screen's top left"
((ww == 640)) || die "the window is $ww pixels wide, not 640"
((bar >= 15 && bar <= 60)) || die "no menu bar above the 640 x 480 picture (window $ww x $wh)"
log "ok: 640 x 480 under a menu bar of $bar pixels"

picture_has() { shot "$1" && (($(colours "$1" "$wx" $((wy + bar)) 640 480) > $2)); }

until_true "the logo did not show" picture_has logo 1
log "ok: the logo shows"
# The title: the menu box with its two entries, once the wipe that brings it
# in over has ended (a still picture, the game run on). (The entries are told
# by their white text: the shipped gothic draws them at 16 pixels from its
# own bitmaps, without shades, as MS Gothic does.)
png() { "$probe" "$work/$1.xwd" png "$shots/$1.png" >/dev/null 2>&1; }
still "the title screen did not show" title entries_shown
png title
log "ok: the title screen shows"
# The two entries, white on the menu box, the cursor before the first.
text_like "the title menu's first entry and its cursor" title linux_title_ref.xwd 155 296 185 24 255 255 255
text_like "the title menu's second entry" title linux_title_ref.xwd 190 326 150 24 255 255 255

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
# The story's first words, white in the middle of the screen.
still "the title did not stand still again" title_again entries_shown
to_story story title_again
png story
text_like "the story's first line" story linux_story_ref.xwd 96 218 540 22 255 255 255
text_like "the story's second line" story linux_story_ref.xwd 96 241 540 22 255 255 255
to_fight fight story
png fight
text_like "the fight's word" fight linux_fight_ref.xwd 19 362 600 20 0 0 0
text_like "the fight's romaji guide" fight linux_fight_ref.xwd 19 396 600 20 0 0 0
# Each word typed once it stands; the next once the hit has emptied the word
# box and a new word stands in it, until the won fight raises the progress.
word_gone() { progress || { grab "$1" && ! word_ink "$1"; }; }
word_or_won() { progress || word_here "$1"; }
words=0
until progress; do
  xdotool type --window "$wid" --delay 60 neko 2>/dev/null
  words=$((words + 1))
  ((words <= 12)) || die "the first chapter was not won after $words words (sa holds $(od -An -tu1 -N1 "$game/sa" 2>/dev/null))"
  until_true "the word $words did not hit" word_gone hit
  still_in "$word_box" "no new word after $words words" word word_or_won
done
shot chapter_won
log "ok: the first chapter is won and \"sa\" holds $(od -An -tu1 -N1 "$game/sa")"

# ---------------------------------------------------------------- quitting
# The closing event plays on; once a screen stands still, the menu's last
# item ends the game.
still "the screen after the chapter did not settle" title true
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

# ---------------------------------------------------------------- size steps and the end of a session
# The game again, in the same folder: Ctrl with + makes its window twice as
# large with the picture crisply doubled, Ctrl with - a step smaller again,
# Ctrl+0 gives back the size it opened at; in full screen the right button
# opens the settings menu at the click. Then the session ends (wineboot sends the
# end of session to every program): the game ends by itself, the progress
# stays and no temp.mid is left.
kept="$(od -An -tu1 -N1 "$game/sa")"
(cd "$game" && exec wine tavine.exe </dev/null >"$game/output2.txt" 2>&1) &
game_pid=$!
wid=""
until_true "no window titled Tavine appeared the second time" find_window
geometry
still "the title did not show the second time" again entries_shown
# window_size: the window's width and height now (the bar stays as it was).
window_size() { read -r ww wh < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print w, h}'); }
xdotool windowfocus "$wid" 2>/dev/null
xdotool key --window "$wid" ctrl+equal 2>/dev/null
twice() { window_size && ((ww == 1280 && wh - bar == 960)); }
until_true "Ctrl++ did not make the window twice as large" twice
# Twice the picture, crisp: every 2 x 2 block of one colour.
crisp() { shot "$1" && "$probe" "$work/$1.xwd" blocks 2 "$wx" $((wy + bar)) 1280 960 | awk '{exit !($1 == 0)}'; }
until_true "the window twice as large does not show the picture crisply doubled" crisp doubled
log "ok: Ctrl++ makes the window 1280 x 960, the picture crisply doubled"
xdotool key --window "$wid" ctrl+minus 2>/dev/null
opening() { window_size && ((ww == 640 && wh - bar == 480)); }
until_true "Ctrl+- did not make the window a step smaller" opening
xdotool key --window "$wid" ctrl+equal 2>/dev/null
until_true "Ctrl++ did not make the window twice as large again" twice
xdotool key --window "$wid" ctrl+0 2>/dev/null
until_true "Ctrl+0 did not give back the opening size" opening
log "ok: Ctrl+- steps back to 640 x 480, and Ctrl+0 gives back the size it opened at"
# Full screen on the 1400 x 1100 screen: the picture doubled and centred
# (60, 70); the right button opens the settings menu where it was pressed.
shown_windows() { xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}' | sort; }
xdotool key --window "$wid" alt+Return 2>/dev/null
full() { window_size && ((ww == 1400 && wh == 1100)); }
until_true "Alt+Enter did not fill the screen" full
before_menu="$(shown_windows)"
xdotool mousemove 700 550 click 3 2>/dev/null
popup_at() {
  local id x y
  for id in $(comm -13 <(echo "$before_menu") <(shown_windows)); do
    read -r x y < <(xwininfo -id "$id" 2>/dev/null | awk '/Map State: IsViewable/ {v=1} /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {if (v) print x, y}')
    [[ -n "$x" ]] && ((x >= 696 && x <= 704 && y >= 546 && y <= 554)) && return 0
  done
  return 1
}
until_true "the right button's menu did not open where it was pressed in full screen" popup_at
xdotool key Escape 2>/dev/null
log "ok: in full screen the right button opens the menu at the click (700, 550)"
popup_gone() { ! popup_at; }
until_true "Escape did not close the right button's menu" popup_gone
xdotool key --window "$wid" alt+Return 2>/dev/null
until_true "Alt+Enter did not bring the window back" opening
# Dragged past the largest step that fits (1280 x 960), Ctrl++ leaves the
# window so; in full screen Alt+R opens 記録 at the picture's top left (60, 70).
xdotool windowsize "$wid" 1300 $((1000 + bar)) 2>/dev/null
dragged() { window_size && ((ww == 1300 && wh - bar == 1000)); }
until_true "the window did not take the size it was dragged to" dragged
xdotool key --window "$wid" ctrl+equal alt+Return 2>/dev/null
until_true "Alt+Enter did not fill the screen after Ctrl++" full
before_menu="$(shown_windows)"
xdotool key --window "$wid" alt+r 2>/dev/null
records_at() {
  local id x y
  for id in $(comm -13 <(echo "$before_menu") <(shown_windows)); do
    read -r x y < <(xwininfo -id "$id" 2>/dev/null | awk '/Map State: IsViewable/ {v=1} /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {if (v) print x, y}')
    [[ -n "$x" ]] && ((x >= 56 && x <= 64 && y >= 66 && y <= 74)) && return 0
  done
  return 1
}
until_true "Alt+R did not open 記録 at the picture's top left corner in full screen" records_at
xdotool key Escape 2>/dev/null
xdotool key --window "$wid" alt+Return 2>/dev/null
until_true "Ctrl++ changed the size of a window dragged past the largest step that fits" dragged
log "ok: Ctrl++ leaves a window dragged past the largest step as it is; in full screen Alt+R opens 記録 at the picture's corner"
wineboot --end-session </dev/null >/dev/null 2>&1 &
pid=$game_pid
game_pid=""
until_true "the game did not end with the session" ended
wait "$pid"
log "ok: the game ends with the session (exit code $?)"
[[ "$(od -An -tu1 -N1 "$game/sa")" == "$kept" ]] || die "the progress changed at the end of the session"
[[ -e "$game/temp.mid" ]] && die "temp.mid was left behind at the end of the session"
log "ok: the progress ($kept) is kept and no temp.mid is left"

# ---------------------------------------------------------------- no font at all
# The same game without its fonts folder, on a Wine that sees no font of the
# machine: the player is told there is no Japanese font, in a box, and the
# game ends when it is closed; no game window shows without text.
bare="$work/bare"
mkdir -p "$bare"
cp "$game/tavine.exe" "$game/ga" "$game/wa" "$game/ta" "$game/type" "$bare/"
(cd "$bare" && exec wine tavine.exe </dev/null >"$bare/output.txt" 2>&1) &
game_pid=$!
told() { grep -qi "font" "$bare/output.txt" && xdotool search --name '^Tavine$' >/dev/null 2>&1; }
until_true "no message about the missing font" told
shot no_font
xdotool search --name 'Tavine～' >/dev/null 2>&1 && die "the game window opened without a font"
box="$(xdotool search --name '^Tavine$' 2>/dev/null | head -n 1)"
xdotool windowfocus "$box" 2>/dev/null
xdotool key --window "$box" Return 2>/dev/null
pid=$game_pid
game_pid=""
until_true "the game did not end after the missing font was told" ended
game_pid=""
wait "$pid"
status=$?
((status != 0)) || die "the game without a font ended with exit code 0"
cp "$bare/output.txt" "$shots/no_font_output.txt"
log "ok: with no font the game says so ($(grep -i -m1 font "$bare/output.txt")) and ends with code $status"
