#!/usr/bin/env bash
# Typing with a Japanese input method switched on, as Japanese players keep
# it: a private Xvfb server and D-Bus bus, ibus with mozc set to compose kana
# on every window, and the game's first story battle typed with xdotool.
#
#   input_method_test.sh TAVINE XWD_PROBE PLAY_PROBE WITNESS SHOT_DIR DATA_DIR
#
# First a window that takes SDL's text input (WITNESS) is typed into: it must
# see mozc composing ("か" for "ka"), or the test proves nothing. Then the
# game: the first opponent fights with five known words and falls after six,
# so every romaji key has to reach the game as typed, and no window of the
# input method (preedit, suggestions, candidates) may show over the game's.
# mozc refuses to run as root: run as root, the session runs as nobody in a
# scratch folder of its own. Exit 77 (skipped) when ibus or mozc is missing.
# Every key is pressed on a still, final picture of the screen that takes it
# (tests/support/xvfb.sh: wait_for_still), and every wait runs to the test's
# one deadline.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/input_method.sh"
if [[ "${1:-}" != --inner ]]; then
  im_need_tools
  mkdir -p "$5"
  rm -f "$5"/*.png "$5"/*.txt
  for f in ga wa ta type; do
    [[ -f "$6/$f" ]] || { echo "FAIL: no built game data: $6/$f is missing" >&2; exit 1; }
  done
  im_as_nobody "$(realpath "$5")" "$(realpath "${BASH_SOURCE[0]}")" "$(realpath "$1")" "$(realpath "$2")" \
    "$(realpath "$3")" "$(realpath "$4")" "$(realpath "$5")" "$(realpath "$6")"
fi

shift
tavine="$1" xprobe="$2" pprobe="$3" witness="$4" shots="$5" data="$6"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-im.XXXXXX")"
xvfb_pid=""
game_pid=""
failures=0

x_xwd_probe="$xprobe"
x_test_begin 240 "$shots"
cleanup() {
  end_game_and_xvfb
  im_end_session
  [[ -f "$work/game.stderr.txt" ]] && cp "$work/game.stderr.txt" "$shots/game_stderr.txt"
  rm -rf "$work"
}
trap cleanup EXIT
x_report_helpers

# ---------------------------------------------------------------- data set
# The first opponent fights with these words, a defense of 1 and a slow clock.
words=("猫|ねこ|neko" "三毛猫|みけねこ|mikeneko" "猫のあくび|ねこのあくび|nekonoakubi"
  "猫の肉球|ねこのにくきゅう|nekononikukyuu" "招き猫のおてて|まねきねこのおてて|manekinekonootete")
game="$work/game"
mkdir -p "$game"
for f in ga wa type; do ln -s "$data/$f" "$game/$f"; done
im_unpack_ta "$data"
lines=()
for w in "${words[@]}"; do
  IFS='|' read -r shown reading _ <<<"$w"
  lines+=("$shown,$reading")
done
im_rewrite ch1 '/^#defense,/ { print "#defense,1"; next } /^#speed,/ { print "#speed,1"; next }' "${lines[@]}"
im_pack_ta "$game/ta"
im_pictures "$data" title sframe frame winfont losefont

# ---------------------------------------------------------------- X server
start_xvfb || die "Xvfb did not start"
echo "Xvfb on $DISPLAY"

# ---------------------------------------------------------------- input method
im_start_session
pass "ibus runs on a bus of its own with the engine $(timeout 5 ibus engine)"
im_witness_composes "$witness"
pass "the input method is on: \"ka\" typed into a window with SDL's text input became $(grep '^editing' "$work/witness.txt" | tail -n 1)"

# ---------------------------------------------------------------- the game
start_game "$game" SDL_AUDIODRIVER=dummy "$tavine"
wait_for_window --onlyvisible --name Tavine
read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
gx=$wx
gy=$((wy + wh - 480))
x_game_area "$gx" "$gy"
focus() { xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null; }
focus

shot_count=0
save() {
  shot_count=$((shot_count + 1))
  "$xprobe" "$work/$1.xwd" png "$shots/$(printf '%02d' "$shot_count")_${2:-$1}.png" "$wx" "$wy" "$ww" "$wh" ||
    die "cannot write ${2:-$1}.png"
}
# The romaji guide's width in half-width cells of 10 or 9 pixels, matched to a known word.
guide_word() {
  local e w a word r
  e="$("$pprobe" "$work/$1.xwd" extent $((17 + gx)) $((396 + gy)) 600 22 150)"
  [[ "$e" == none ]] && return 1
  read -r _ _ x1 _ <<<"$e"
  w=$((x1 - gx - 19))
  for a in 10 9; do
    for word in "${words[@]}"; do
      IFS='|' read -r _ _ r <<<"$word"
      ((w >= ${#r} * a - 6 && w <= ${#r} * a + 3)) && { echo "$r"; return 0; }
    done
  done
  return 1
}
# Windows of other programs that show over the game's window.
covering() {
  local id
  xwininfo -root -children | awk '/^ +0x/ {print $1}' | while read -r id; do
    [[ $((id)) -eq $((wid)) ]] && continue
    xwininfo -id "$id" 2>/dev/null | awk -v X="$wx" -v Y="$wy" -v W="$ww" -v H="$wh" -v id="$id" '
      /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF}
      /Map State:/ {m=$NF}
      END { if (m == "IsViewable" && w > 1 && h > 1 && x < X + W && X < x + w && y < Y + H && Y < y + h) print id, w "x" h "+" x "+" y }'
  done
}

# The whole title: its picture above and below the menu box, and the box
# darkened (every channel v becomes (v div 3) x 2). The wipe that brings it in
# lays its last bands near the top and the bottom edge.
darkened() { # darkened SHOT X Y: the screen pixel is the title picture's, darkened
  local off b g r
  off=$((54 + (479 - $3) * 1920 + $2 * 3))
  read -r b g r < <(od -An -tu1 -j "$off" -N3 "$work/pictures/title.bmp")
  [[ "$("$xprobe" "$work/$1.xwd" probe $(($2 + gx)) $(($3 + gy)))" == "$((r / 3 * 2)) $((g / 3 * 2)) $((b / 3 * 2))" ]]
}
is_title() {
  [[ "$(bmp_match "$1" title 0 0 plain 0 0 640 290)" -ge 99 && "$(bmp_match "$1" title 0 0 plain 0 360 640 120)" -ge 99 ]] &&
    darkened "$1" 150 300 && darkened "$1" 340 350
}
wait_for_still title is_title || die "the title did not follow the logo ($x_wait_why)"
save title
# The list's frame (its top, whose rows the wipe lays last); the portrait
# beside the list winks by design, so the list's side alone must stand still.
is_select() { [[ "$(bmp_match "$1" sframe 0 0 plain 0 0 260 110)" -ge 99 ]]; }
xdotool key Return
wait_for_still_in "0 0 270 480" story_list is_select || die "Enter on the story entry did not open the character list ($x_wait_why)"
xdotool key Return
not_select() { ! is_select "$1"; }
wait_for_still story_open not_select || die "Enter on the first chapter did not leave the character list ($x_wait_why)"
n="$(waits story1)"
# The opening pause, then one Enter for each waiting line, each changing the
# screen; the next Enter once the changed screen stands.
cp "$work/story_open.xwd" "$work/before_enter.xwd"
for i in $(seq 0 "$n"); do
  [[ "$i" -gt 0 ]] && xdotool key Return
  wait_for_still after_enter changed before_enter || die "Enter number $i of $n in story1 changed nothing ($x_wait_why)"
  cp "$work/after_enter.xwd" "$work/before_enter.xwd"
done
frame_shown() { [[ "$(bmp_match "$1" frame 0 0 plain 0 0 640 15)" -ge 99 ]]; }
is_won() { [[ "$(bmp_match "$1" winfont 0 83 decoder)" -ge 95 && "$(bmp_match "$1" losefont 326 83 decoder)" -ge 95 ]]; }
ready() { frame_shown "$1" && { is_won "$1" || guide_word "$1" >/dev/null; }; }

words_done=0
keys_sent=0
while :; do
  # The word box stands still; the time bar beside it shrinks by design.
  wait_for_still_in "16 359 608 69" word ready || die "no word and no win after $words_done words ($x_wait_why)"
  is_won word && break
  romaji="$(guide_word word)"
  [[ "$words_done" -eq 0 ]] && save word "battle_with_the_input_method_on"
  focus "$wid"
  xdotool type --delay 50 "$romaji"
  keys_sent=$((keys_sent + ${#romaji}))
  words_done=$((words_done + 1))
  typed() { is_won "$1" || { [[ "$(guide_word "$1")" != "$romaji" ]] && frame_shown "$1"; }; }
  wait_for_screen after_word typed ||
    die "word $words_done ($romaji) did not finish: keys did not reach the game as typed ($x_wait_why)"
  if [[ "$words_done" -eq 1 ]]; then
    save after_word "first_word_typed"
    over="$(covering)"
    [[ -z "$over" ]] && pass "nothing of the input method shows over the game's window" ||
      fail "windows show over the game's window while typing: $over"
  fi
  [[ "$words_done" -gt 8 ]] && die "the fight goes on after 8 words"
done
save word won
if [[ "$words_done" -eq 6 ]]; then
  pass "with mozc composing on the desktop, $keys_sent romaji keys in 6 words reached the game as typed and won the fight"
else
  fail "the fight took $words_done words, not 6: keys were lost or mistyped"
fi
over="$(covering)"
[[ -z "$over" ]] || fail "windows show over the game's window after the fight: $over"

kill -TERM "$game_pid" 2>/dev/null
if wait_for_exit; then
  [[ "$game_status" -eq 0 ]] && pass "SIGTERM ends the game with 0" || fail "the game ended with $game_status after SIGTERM"
else
  fail "the game did not end after SIGTERM ($x_wait_why)"
fi
echo "$shot_count screenshots in $shots"
[[ "$failures" -eq 0 ]] || exit 1
