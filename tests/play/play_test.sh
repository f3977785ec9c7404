#!/usr/bin/env bash
# A player's session with the real game: a private Xvfb server, the game run
# from a scratch folder with a data set of its own, every key and click sent
# through X with xdotool, every step looked at in a screenshot and the sound
# written by SDL's disk audio driver measured afterwards.
#
#   play_test.sh TAVINE XWD_PROBE PLAY_PROBE PLAY_CLOSE SHOT_DIR DATA_DIR HELD_CLOCK
#
# The data set is the built game of DATA_DIR with two changes in "ta": the
# first story opponent (ch1) fights with five cat words the player here knows,
# a defense of 1, so that six clean words win, and a slow clock (speed 1), so
# that a slow build still has time to take every key; the second training
# opponent (ch2) has one word, hits hard and runs the time out in about 3 s a
# word, long enough for a busy machine to see every hit. The game's clock
# stands still until the test has seen the logo (HELD_CLOCK). Played:
# logo, title, the first chapter won by typing with `xdotool type --delay 33`,
# 30 to 50 keys a second as measured (no key
# may be lost: every word must finish, and the streak of clean words must give
# the special attacks; the last words with sound effects switched off), its
# closing event, back to the title, a training fight lost by doing nothing,
# the list's portrait winking only while blinking is on, the menus of the bar
# and of the pop-up, full screen in and out, and quitting by closing the
# window. Screenshots (PNG) of every step, and the game's error output, are
# left in SHOT_DIR; a failure keeps the screen of its moment there (failed_*).
# Every wait is for a condition, with one deadline for the whole play, and
# every key the scenes take is pressed on a still, final picture of the
# screen that takes it (tests/support/xvfb.sh: wait_for_still).
set -uo pipefail

tavine="$(realpath "$1")"
xprobe="$(realpath "$2")"
pprobe="$(realpath "$3")"
closer="$(realpath "$4")"
mkdir -p "$5"
shots="$(realpath "$5")"
data="$(realpath "$6")"
held_clock="$(realpath "$7")"

rm -f "$shots"/*.png "$shots"/*.txt
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-play.XXXXXX")"
xvfb_pid=""
game_pid=""
failures=0
started_ns="$(date +%s%N)"

elapsed() { echo $((($(date +%s%N) - started_ns) / 1000000)); } # ms since the test began

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$xprobe"
x_held_clock="$held_clock"
x_test_begin 1500 "$shots"
cleanup() {
  end_game_and_xvfb
  [[ -f "$work/game.stderr.txt" ]] && cp "$work/game.stderr.txt" "$shots/game_stderr.txt"
  rm -rf "$work"
}
trap cleanup EXIT

log() { echo "[$(printf '%6d' "$(elapsed)") ms] $*"; }
pass() { log "ok: $*"; }
fail() {
  log "FAIL: $*" >&2
  failures=$((failures + 1))
  x_keep_failure "$*"
}
die() {
  log "FAIL: $*${x_wait_why:+ ($x_wait_why)}" >&2
  x_keep_failure "$*"
  [[ -f "$work/game.stderr.txt" ]] && sed 's/^/  game: /' "$work/game.stderr.txt" | tail -n 20 >&2
  exit 1
}

[[ -f "$held_clock" ]] || die "no held clock library at $held_clock"
for tool in Xvfb xdotool xwd xwininfo tar gzip iconv; do
  command -v "$tool" >/dev/null || die "$tool is not installed"
done
for f in ga wa ta type; do
  [[ -f "$data/$f" ]] || die "no built game data: $data/$f is missing"
done

# ---------------------------------------------------------------- data set
# The words the player knows: display, reading, what is typed. The romaji
# are the kana table's first spellings, and every word has a different
# length, so the word on screen is told apart by the width of its guide.
words=(
  "猫|ねこ|neko"
  "三毛猫|みけねこ|mikeneko"
  "猫のあくび|ねこのあくび|nekonoakubi"
  "猫の肉球|ねこのにくきゅう|nekononikukyuu"
  "招き猫のおてて|まねきねこのおてて|manekinekonootete"
)
game="$work/game"
mkdir -p "$game" "$work/ta" "$work/pictures" "$work/home"
ln -s "$data/ga" "$game/ga"
ln -s "$data/wa" "$game/wa"
ln -s "$data/type" "$game/type"
tar -xf "$data/ta" -C "$work/ta" || die "cannot unpack ta"
tar -tf "$data/ta" >"$work/ta.list"

# rewrite MEMBER AWK_KEYS WORDS...: keeps the key lines (edited by the awk
# program), drops the words and puts the given "display,reading" lines instead.
rewrite() {
  local member="$1" keys="$2"
  shift 2
  {
    gzip -dc "$work/ta/$member" | iconv -f CP932 -t UTF-8 | awk "$keys"' /^#end/ { print; exit } { print }'
    printf '%s\n' "$@"
  } | iconv -f UTF-8 -t CP932 | gzip -n -9 >"$work/ta/$member.new" || die "cannot rewrite $member"
  mv "$work/ta/$member.new" "$work/ta/$member"
}
ch1_words=()
for w in "${words[@]}"; do
  IFS='|' read -r shown reading _ <<<"$w"
  ch1_words+=("$shown,$reading")
done
rewrite ch1 '/^#defense,/ { print "#defense,1"; next } /^#speed,/ { print "#speed,1"; next }' "${ch1_words[@]}"
rewrite ch2 '/^#offense,/ { print "#offense,100"; next } /^#speed,/ { print "#speed,5"; next }' "猫,ねこ"
(cd "$work/ta" && LC_ALL=C tar --format=ustar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
  --mode=0644 --no-recursion --verbatim-files-from -cf "$game/ta" -T "$work/ta.list") || die "cannot pack ta"

# The pictures the probes compare with, as the game stores them.
for name in logo title sframe frame winfont losefont spfont s0a_stand ch1_stand ch2_stand; do
  tar -xOf "$data/ga" "$name.bgz" | gzip -dc >"$work/pictures/$name.bmp" || die "no $name.bgz in ga"
done
pic() { echo "$work/pictures/$1.bmp"; }

# How many waiting lines a script has after its "#start" (one Enter each).
waits() { gzip -dc "$work/ta/$1" | iconv -f CP932 -t UTF-8 | sed -n '/^#start,/,$p' | grep -cE '^#(high|low|middle|battle),'; }

# ---------------------------------------------------------------- X server
start_xvfb || die "Xvfb did not start"
log "Xvfb on $DISPLAY"

# ---------------------------------------------------------------- screenshots
shot_count=0
save() { # save NAME [PNG_NAME]: the window (or, in full screen, the screen) as PNG
  local out="${2:-$1}"
  shot_count=$((shot_count + 1))
  if [[ "${full:-0}" -eq 1 ]]; then
    "$xprobe" "$work/$1.xwd" png "$shots/$(printf '%02d' "$shot_count")_$out.png" || die "cannot write $out.png"
  else
    "$xprobe" "$work/$1.xwd" png "$shots/$(printf '%02d' "$shot_count")_$out.png" "$wx" "$wy" "$ww" "$wh" ||
      die "cannot write $out.png"
  fi
}
# Game coordinates (0..639, 0..479) to the screen.
px() { "$xprobe" "$work/$1.xwd" probe $(($2 + gx)) $(($3 + gy)); }
# matched fraction in per cent of a picture laid at game coordinates
bmp_match() { # bmp_match SHOT PICTURE X Y MODE [RX RY RW RH]
  local s="$1" p="$2" x="$3" y="$4"
  shift 4
  local m t
  read -r m t _ < <("$pprobe" "$work/$s.xwd" bmp "$(pic "$p")" $((x + gx)) $((y + gy)) "$@")
  [[ "${t:-0}" -gt 0 ]] && echo $((m * 100 / t)) || echo 0
}
red_bar() { "$pprobe" "$work/$1.xwd" run $((16 + gx)) $((453 + gy)) 1 0 255 0 0 0; }
# Width of the romaji guide in characters (0 when there is none, -1 when its
# width fits no known word): a half-width cell is 10 or 9 pixels wide, as the
# face's size decides, and the ink of the last letter may end a few pixels
# short of its cell.
guide_chars() {
  local e w a r
  e="$("$pprobe" "$work/$1.xwd" extent $((17 + gx)) $((396 + gy)) 600 22 150)"
  [[ "$e" == none ]] && { echo 0; return; }
  read -r x0 _ x1 _ <<<"$e"
  w=$((x1 - gx - 19))
  for a in 10 9; do
    for word in "${words[@]}"; do
      IFS='|' read -r _ _ r <<<"$word"
      if ((w >= ${#r} * a - 6 && w <= ${#r} * a + 3)); then
        echo "${#r}"
        return
      fi
    done
  done
  echo -1
}
# Hit-point icons shown on a side: an icon's place differs from the frame
# (the player's 14 places run from x 17 to 290, the opponent's from 330).
icons() { # icons SHOT player|opponent
  local x=330
  [[ "$2" == player ]] && x=17
  "$pprobe" "$work/$1.xwd" cells "$(pic frame)" "$gx" "$gy" "$x" 15 21 25 21 14 70
}

# wait_until SECONDS NAME TEST [ARGS]: screenshots until TEST NAME ARGS
# holds. The seconds say how long the step takes on a quiet machine; the
# wait itself lasts until the test's deadline.
wait_until() {
  shift
  wait_for_screen "$@"
}
changed() { # changed SHOT BEFORE: the game area differs
  [[ "$("$xprobe" "$work/$1.xwd" diff "$work/$2.xwd" "$gx" "$gy" 640 480)" -gt 200 ]]
}

# ---------------------------------------------------------------- menu helpers
# The bar's items: runs of text columns.
bar_layout() {
  mapfile -t bar_items < <("$pprobe" "$work/$1.xwd" columns "$wx" "$((wy + 2))" 640 $((bar - 5)) 150 12)
  [[ "${#bar_items[@]}" -eq 4 ]] || die "the menu bar shows ${#bar_items[@]} items, not 4"
}
bar_x() { local a b; read -r a b <<<"${bar_items[$1]}"; echo $(((a + b) / 2)); }
bar_left() { local a b; read -r a b <<<"${bar_items[$1]}"; echo $((a - 8)); }
# A drop-down under bar item I: its rows are 22 pixels high from 2 pixels
# below the bar; the check mark sits 5 pixels into a row.
row_y() { echo $((wy + bar + 1 + 11 + 22 * $1)); }
checked() { # checked SHOT PANEL_LEFT ROW_Y: a dark mark left of the item's text
  local e
  e="$("$pprobe" "$work/$1.xwd" extent $(($2 + 2 + 4)) $(($3 - 7)) 14 14 150)"
  [[ "$e" != none ]]
}
bar_lit() { "$pprobe" "$work/$1.xwd" count "$wx" "$wy" 640 "$bar" 10 100 200 0; }
bar_dark() { [[ "$(bar_lit "$1")" -eq 0 ]]; } # no menu of the bar is open
open_bar() { # open_bar ITEM SHOT
  grab before_bar
  xdotool mousemove "$(bar_x "$1")" $((wy + bar / 2)) click 1
  # An open menu lights its bar item; the scene below may change meanwhile.
  opened() { [[ "$(bar_lit "$1")" -gt 100 ]]; }
  wait_until 5 "$2" opened || die "bar item $1 did not open its menu"
}
toggle_action() { # toggle_action ROW: アクション → まばたき (0) or 効果音 (1) from the bar, in any scene
  local left
  left="$(bar_left 1)"
  open_bar 1 sound_menu
  xdotool mousemove $((left + 60)) "$(row_y "$1")" click 1
  menu_gone() { [[ "$(bar_lit "$1")" -eq 0 ]]; }
  wait_until 5 sound_menu_closed menu_gone || die "the アクション menu did not close"
  xdotool mousemove $((gx + 620)) $((gy + 470))
  focus
}
toggle_sound() { toggle_action 1; }
close_menu() { # close_menu [SHOT]: Escape until the game area is SHOT (title3) again
  local still="${1:-title3}"
  # The first Escape closes the open panel (a child menu, or the bar's
  # drop-down), the second what is left of the menu.
  grab menu_to_close
  xdotool key Escape
  panel_closed() { changed "$1" menu_to_close; }
  wait_for_screen menu_closing panel_closed || fail "Escape did not close the open menu panel"
  xdotool key Escape
  closed_menu() { ! changed "$1" "$still"; }
  wait_until 5 menu_closed closed_menu || fail "the menu did not close"
}

# ---------------------------------------------------------------- sound
audio="$work/audio.raw"
audio_bytes_per_second=$((44100 * 2 * 2))
mark() { stat -c %s "$audio" 2>/dev/null || echo 0; } # where the sound written so far ends
declare -A marks
# Mean and peak RMS (per 50 ms window) of the sound between two marks.
rms_between() {
  "$pprobe" "$audio" rms "$1" "$2" $((audio_bytes_per_second / 20)) 2 |
    awk '{ s += $2; if ($2 > m) m = $2; n++ } END { if (n) printf "%.4f %.4f\n", s / n, m; else print "0 0" }'
}

# ---------------------------------------------------------------- the game
# The logo waits 2.5 s by the game's clock, which a busy machine may spend
# before it has even shown the window: the clock stands still until the test
# has seen the logo.
hold_clock
start_game "$game" HOME="$work/home" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" "$tavine"
wait_for_window

geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
read -r wx wy ww wh < <(geometry)
bar=$((wh - 480))
gx=$wx
gy=$((wy + bar))
x_game_area "$gx" "$gy"
read -r screen_w screen_h < <(xwd -root -silent >"$work/root.xwd" && "$xprobe" "$work/root.xwd" size)
log "window $wid at $wx,$wy ${ww}x${wh}, bar $bar pixels, screen ${screen_w}x${screen_h}"
xdotool mousemove $((gx + 620)) $((gy + 470))
focus() { xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null; }
focus

# ---- logo
is_logo() { [[ "$(bmp_match "$1" logo 222 192 plain)" -ge 99 && "$(px "$1" 20 20)" == "0 0 0" ]]; }
wait_until 10 logo is_logo || die "the logo did not show"
save logo
pass "the logo shows on black at (222, 192)"
release_clock

# ---- title
# The menu area is darkened: every channel v becomes (v div 3) x 2.
darkened() { # darkened SHOT X Y: the screen pixel is the title picture's, darkened
  local off b g r
  off=$((54 + (479 - $3) * 1920 + $2 * 3))
  read -r b g r < <(od -An -tu1 -j "$off" -N3 "$(pic title)")
  [[ "$(px "$1" "$2" "$3")" == "$((r / 3 * 2)) $((g / 3 * 2)) $((b / 3 * 2))" ]]
}
plain_title() { # plain_title SHOT X Y: the pixel is the title picture's own
  local off b g r
  off=$((54 + (479 - $3) * 1920 + $2 * 3))
  read -r b g r < <(od -An -tu1 -j "$off" -N3 "$(pic title)")
  [[ "$(px "$1" "$2" "$3")" == "$r $g $b" ]]
}
# The whole title: the picture above and below the menu box (the wipe lays
# its last bands near the top and the bottom edge), the box darkened.
is_title() {
  [[ "$(bmp_match "$1" title 0 0 plain 0 0 640 290)" -ge 99 && "$(bmp_match "$1" title 0 0 plain 0 360 640 120)" -ge 99 ]] &&
    darkened "$1" 150 300 && darkened "$1" 340 350 &&
    darkened "$1" 300 296 && plain_title "$1" 150 380 && plain_title "$1" 140 300
}
wait_until 15 title is_title || die "the title did not follow the logo"
title_ns="$(x_now_ns)"
marks[title_start]="$(mark)"
save title
pass "the title shows with its menu area darkened (two entries: x 145..344, y 294..353)"
logo_time=$(((title_ns - x_released_ns) / 1000000))
if [[ "$logo_time" -ge 2400 ]]; then
  pass "the logo stayed until the title wiped in ($logo_time ms after its clock ran)"
else
  fail "the title came $logo_time ms after the logo's clock ran, before the logo's 2.5 s"
fi
# A second and a half of the title's music, as the game has written it.
music_heard() { [[ $(($(mark) - marks[title_start])) -ge $((audio_bytes_per_second * 3 / 2)) ]]; }
wait_for music_heard || die "the game wrote no sound on the title ($x_wait_why)"
marks[title_end]="$(mark)"

# ---- story list
is_select() { # is_select SHOT OFFENSE DEFENSE SPEED TIME: the frame and the first entry's bars
  [[ "$(bmp_match "$1" sframe 0 0 plain 0 0 260 110)" -ge 99 ]] || return 1
  local want=("$2" "$3" "$4" "$5") lefts=(405 405 404 404) tops=(299 323 347 371) i len
  for i in 0 1 2 3; do
    len="$("$pprobe" "$work/$1.xwd" run $((lefts[i] + gx)) $((tops[i] + 8 + gy)) 1 0 255 102 102 0)"
    [[ "$len" -eq $((want[i] * 10 > 640 - lefts[i] ? 640 - lefts[i] : want[i] * 10)) ]] || return 1
  done
}
focus
wait_for_still title_ready is_title || die "the title did not stand still ($x_wait_why)"
xdotool key Return
# The list's side: the portrait beside it winks by design.
list_side="0 0 270 480"
wait_for_still_in "$list_side" story_list is_select 5 1 1 8 ||
  die "Enter on the story entry did not open the character list with ch1"
save story_list
pass "Enter on 本編 opens the story list: the select frame, ch1's bars as the data set has them (5, 1, 1, 8)"
entries() { # how many list lines carry text
  local n=0 i
  for i in $(seq 0 7); do
    [[ "$("$pprobe" "$work/$1.xwd" extent $((21 + gx)) $((117 + 45 * i + gy)) 200 18 150)" != none ]] && n=$((n + 1))
  done
  echo "$n"
}
n="$(entries story_list)"
[[ "$n" -eq 1 ]] && pass "with no progress the story list offers one chapter" || fail "the story list shows $n entries, not 1"

# ---- first chapter's event
white_text() { [[ "$("$pprobe" "$work/$1.xwd" count $((100 + gx)) $((220 + gy)) 540 150 255 255 255 0)" -ge 300 ]]; }
# enter_through SCRIPT SHOT: one Enter for each waiting line, from the still
# screen SHOT of its first; each must change the screen, and the next Enter
# waits until the changed screen stands (the last one's wipe has ended).
enter_through() {
  local n i
  n="$(waits "$1")"
  cp "$work/$2.xwd" "$work/before_enter.xwd"
  for i in $(seq 1 "$n"); do
    xdotool key Return
    wait_for_still after_enter changed before_enter || die "Enter number $i of $n in $1 changed nothing"
    cp "$work/after_enter.xwd" "$work/before_enter.xwd"
  done
  log "  $n Enters through $1"
}
xdotool key Return
enter_ms="$(elapsed)"
wait_for_screen event1 white_text || die "the first chapter's narration did not appear"
pause=$(($(elapsed) - enter_ms))
wait_for_still event1 white_text || die "the first chapter's narration did not stand still"
save event1
marks[event_start]="$(mark)"
[[ "$pause" -ge 1800 ]] && pass "the first chapter opens with its narration after a pause ($pause ms)" ||
  fail "the narration came after $pause ms, before the opening pause of 2 s"
enter_through story1 event1

# ---- the first battle, typed with --delay 33: 30 to 50 keys a second as measured (bench/README.md)
frame_shown() { [[ "$(bmp_match "$1" frame 0 0 plain 0 0 640 15)" -ge 99 && "$(bmp_match "$1" frame 0 0 plain 0 464 640 16)" -ge 99 ]]; }
typing_ready() { # both fighters standing and a word with its guide on screen
  frame_shown "$1" && [[ "$(bmp_match "$1" s0a_stand 0 83 plain)" -ge 90 &&
    "$(bmp_match "$1" "$2" 326 83 plain)" -ge 90 && "$(guide_chars "$1")" -ne 0 && "$(red_bar "$1")" -gt 0 ]]
}
wait_until 15 battle1 typing_ready ch1_stand || die "the battle against ch1 did not begin"
save battle1
marks[battle_start]="$(mark)"
p="$(icons battle1 player)"
o="$(icons battle1 opponent)"
[[ "$p $o" == "14 14" ]] && pass "the battle frame shows 14 hit-point icons a side, both fighters, the word and its guide" ||
  fail "the battle starts with $p and $o icons, not 14 and 14"
bar_a="$(red_bar battle1)"
bar_shrunk() { local b; b="$(red_bar "$1")"; [[ "$b" -lt "$bar_a" && "$b" -gt 0 ]]; }
wait_until 2 battle1_later bar_shrunk
bar_b="$(red_bar battle1_later)"
save battle1_later
[[ "$bar_b" -lt "$bar_a" && "$bar_b" -gt 0 ]] && pass "the red time bar shrinks with the clock ($bar_a -> $bar_b pixels)" ||
  fail "the time bar did not shrink ($bar_a -> $bar_b pixels)"

keys_sent=0
words_done=0
expected_hp=140
special_seen=0
quiet_rms=()
typing_rms=()
word_sound=()
sound_on=1
while [[ "$expected_hp" -gt 0 ]]; do
  # The word box stands still; the time bar under it shrinks by design.
  wait_for_still_in "16 359 608 69" word typing_ready ch1_stand || die "no new word after $words_done words"
  chars="$(guide_chars word)"
  romaji=""
  for w in "${words[@]}"; do
    IFS='|' read -r _ _ r <<<"$w"
    [[ "${#r}" -eq "$chars" ]] && romaji="$r"
  done
  [[ -n "$romaji" ]] || die "the guide on screen is $chars characters long: no known word"
  [[ "$words_done" -eq 0 ]] && save word "first_word_$romaji"
  if [[ "$words_done" -eq 4 ]]; then
    # The last words are typed with the sound effects switched off.
    bar_layout word
    toggle_sound
    sound_on=0
    log "  sound effects off from the bar for the words after the fourth"
    wait_for_still_in "16 359 608 69" word typing_ready ch1_stand || die "the word is gone after the menu"
  fi
  before_icons=$(((expected_hp + 9) / 10))
  m0="$(mark)"
  focus
  # The word's time stands still while it is typed and its hit looked at: no
  # verdict depends on how fast this machine sends keys or takes screenshots
  # (the special's lettering, too, stays until the clock runs on; the last
  # hit has to run its course before WIN! shows).
  hold_clock
  xdotool type --delay 33 "$romaji"
  m1="$(mark)"
  keys_sent=$((keys_sent + ${#romaji}))
  words_done=$((words_done + 1))
  # Every third clean word is the special attack: two hits.
  if [[ $((words_done % 3)) -eq 0 ]]; then hit=40; else hit=20; fi
  expected_hp=$((expected_hp - hit))
  want_icons=$(((expected_hp > 0 ? expected_hp + 9 : 0) / 10))
  hit_shown() { [[ "$(icons "$1" opponent)" -eq "$want_icons" ]]; }
  wait_until 5 hit hit_shown ||
    die "word $words_done ($romaji, ${#romaji} keys at 30 a second) did not hit: keys were lost (opponent icons $(icons hit opponent), expected $want_icons)"
  if [[ "$hit" -eq 40 ]]; then
    special_shown() { [[ "$(bmp_match "$1" spfont 0 83 decoder)" -ge 95 ]]; }
    if wait_until 3 special special_shown; then
      special_seen=$((special_seen + 1))
      [[ "$special_seen" -eq 1 ]] && save special
    else
      fail "no 必殺 lettering over the player after the clean word $words_done"
    fi
  fi
  [[ "$words_done" -eq 1 ]] && { save hit "first_hit"; }
  release_clock
  log "  word $words_done: $romaji (${#romaji} keys); opponent icons $before_icons -> $want_icons"
  # Sound: the last 0.3 s before the keys (music alone) against the keys' time.
  read -r q _ < <(rms_between $((m0 - audio_bytes_per_second * 3 / 10)) "$m0")
  read -r t _ < <(rms_between "$m0" "$m1")
  quiet_rms+=("$q")
  typing_rms+=("$t")
  word_sound+=("$sound_on")
  [[ "$words_done" -gt 12 ]] && die "the fight goes on after 12 words"
done
is_won() { [[ "$(bmp_match "$1" winfont 0 83 decoder)" -ge 95 && "$(bmp_match "$1" losefont 326 83 decoder)" -ge 95 ]]; }
wait_until 5 won is_won || die "no WIN lettering over the player and LOSE over the opponent"
save won
toggle_sound
sound_on=1
marks[battle_end]="$(mark)"
p="$(icons won player)"
pass "the fight is won: WIN! over the player, LOSE over the opponent; the player keeps $p icons"
if [[ "$words_done" -eq 6 && "$special_seen" -eq 2 ]]; then
  pass "throughput: $keys_sent keys sent at 30 a second, all reached the matcher (6 words, no miss, 2 specials)"
else
  fail "throughput: $keys_sent keys in $words_done words with $special_seen specials (want 6 words, 2 specials)"
fi

# ---- after the battle: black, then the closing event of a perfect win
wait_until 10 after_black changed won || die "the battle did not fade out"
next_script=perfect1
[[ "$p" -lt 14 ]] && next_script=after1
some_event() { ! frame_shown "$1" && [[ "$(px "$1" 320 240)" != "0 0 0" || "$(px "$1" 100 100)" != "0 0 0" ]]; }
wait_until 10 after_event some_event || die "no event after the won battle"
# The wipe from black ends on the script's background alone; its first line
# (faces, balloon or text) follows after the opening pause, and Enter is not
# kept before it: wait until the screen shows more than black and background.
back="$(gzip -dc "$work/ta/$next_script" | iconv -f CP932 -t UTF-8 | sed -n '1,/^#start,/p' | sed -n 's/^#back,//p' | tail -n 1)"
[[ -n "$back" ]] || die "$next_script names no background"
tar -xOf "$data/ga" "$back" | gzip -dc >"$work/pictures/event_back.bmp" || die "no $back in ga"
first_line() {
  local m t b
  read -r m t b < <("$pprobe" "$work/$1.xwd" bmp "$(pic event_back)" "$gx" "$gy" plain)
  [[ $((m * 100 / t)) -ge 40 && $(((m + b) * 100 / t)) -lt 97 ]]
}
wait_for_still after_event first_line || die "the closing event showed no first line"
save after_event "closing_event_$next_script"
enter_through "$next_script" after_event
wait_for_still title_again is_title || die "the closing event did not lead back to the title"
save title_again
progress="$(od -An -tu1 "$game/sa" 2>/dev/null | tr -d ' ')"
[[ "$progress" == 1 ]] && pass "back at the title; the progress file holds 1" || fail "the progress file holds '$progress', not 1"

# ---- training: a lost fight
focus
xdotool key Down
cursor_moved() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/title_again.xwd" "$gx" "$gy" 640 480)" -gt 0 ]]; }
wait_for_still title_training cursor_moved || die "Down on the title did not move its cursor to training"
xdotool key Return
wait_for_still_in "$list_side" training_list is_select 5 1 1 8 || die "training did not open its list"
n="$(entries training_list)"
[[ "$n" -eq 2 ]] && pass "the training list offers two opponents after the first win" || fail "the training list shows $n entries"
xdotool key Down
wait_for_still_in "$list_side" training_list2 is_select 100 6 5 "$(gzip -dc "$work/ta/ch2" | iconv -f CP932 -t UTF-8 | sed -n 's/^#time,//p')" ||
  die "Down did not select ch2 in the training list"
save training_list2
pass "Down selects ch2 with its bars (offense 100 clipped at the edge, speed 5)"
marks[lost_start]="$(mark)"
xdotool key Return
wait_until 10 battle2 typing_ready ch2_stand || die "the training battle against ch2 did not begin"
save battle2
seen=""
last=14
while [[ "$(x_time_left)" -gt 0 ]]; do
  grab lost
  if [[ "$(bmp_match lost losefont 0 83 decoder)" -ge 95 && "$(bmp_match lost winfont 326 83 decoder)" -ge 95 ]]; then
    break
  fi
  if frame_shown lost; then
    p="$(icons lost player)"
    if [[ "$p" -lt "$last" ]]; then
      seen="$seen $p"
      [[ "$last" -eq 14 ]] && save lost "time_out_hit"
      last="$p"
    fi
  fi
  sleep 0.2
done
save lost "lost"
marks[lost_end]="$(mark)"
if [[ "$(bmp_match lost losefont 0 83 decoder)" -ge 95 && "$(bmp_match lost winfont 326 83 decoder)" -ge 95 ]]; then
  pass "doing nothing loses the fight: the player's icons went 14 ->$seen, then LOSE over the player, WIN! over the opponent"
else
  fail "the training fight was not lost (player icons 14 ->$seen)"
fi
# 40 hit points a time-out: 10, 6, 2 and 0 icons, about 3 s apart; a
# heavily loaded machine may take one screenshot too few to see each of them.
case "$seen" in
  " 10 6 2 0" | " 10 6 2" | " 10 6 0" | " 10 2 0" | " 6 2 0" | " 10 6" | " 10 2") ;;
  *) fail "the player's icons fell as 14 ->$seen, not 10 6 2 0 (40 a time-out)" ;;
esac
wait_until 10 training_back is_select 5 1 1 8 || die "the lost training fight did not return to the list"
save training_back
pass "after the training fight the list is back"
# Blinking: the selected portrait (ch1 again) winks for 100 ms every 1 to 3 s
# while blinking is on, and never while it is off.
winking() { # winking SHOT: the portrait differs from its standing picture
  local m t
  read -r m t _ < <("$pprobe" "$work/$1.xwd" bmp "$(pic ch1_stand)" $((278 + gx)) $((21 + gy)) plain)
  [[ $((t - m)) -gt 20 ]]
}
winks_within() { # winks_within SECONDS: true once a wink is seen
  local end=$(($(date +%s%N) + $1 * 1000000000))
  while [[ "$(date +%s%N)" -lt "$end" ]]; do
    grab blink && winking blink && return 0
  done
  return 1
}
# A wink is short (100 ms): a busy machine's screenshots may miss many of
# them, so look until one is caught.
if wait_until 20 blink winking; then
  save blink "list_portrait_winks"
  pass "the list's portrait winks while blinking is on"
else
  fail "the list's portrait did not wink with blinking on"
fi
bar_layout training_back
toggle_action 0
sleep 0.3
winks_within 6 && { save blink "wink_with_blinking_off"; fail "the portrait winked with blinking off"; } ||
  pass "with blinking off from the bar the portrait stays still for 6 s"
toggle_action 0
progress="$(od -An -tu1 "$game/sa" 2>/dev/null | tr -d ' ')"
[[ "$progress" == 1 ]] && pass "training leaves the progress at 1" || fail "the progress file holds '$progress' after training"
wait_for_still_in "$list_side" training_back is_select 5 1 1 8 || die "the training list did not stand still after the menu"
xdotool key Escape
wait_for_still title3 is_title || die "Escape in the training list did not return to the title"
save title3

# ---------------------------------------------------------------- menus
bar_layout title3
# Action menu: blinking (row 0) and sound (row 1), off and on again.
action_left="$(bar_left 1)"
toggle_row() { # toggle_row ROW NAME
  local state
  for state in off on; do
    open_bar 1 "action_$2_$state"
    xdotool mousemove $((action_left + 60)) "$(row_y "$1")" click 1
    wait_until 5 "action_$2_chosen" bar_dark || die "the アクション menu did not close after choosing $2"
    open_bar 1 "action_check"
    if checked action_check "$action_left" "$(row_y "$1")"; then now=on; else now=off; fi
    save action_check "menu_$2_$state"
    [[ "$now" == "$state" ]] && pass "the bar's アクション menu turns $2 $state (its check mark follows)" ||
      fail "after choosing $2 the mark shows $now, not $state"
    close_menu
  done
}
open_bar 1 action_menu
if checked action_menu "$action_left" "$(row_y 0)" && checked action_menu "$action_left" "$(row_y 1)"; then
  pass "blinking and sound start checked"
else
  fail "blinking and sound do not both start checked"
fi
save action_menu
close_menu
toggle_row 0 blinking
toggle_row 1 sound

# Difficulty through the right-button pop-up: its third row opens the
# difficulty menu beside it.
popup_x=$((gx + 200))
popup_y=$((gy + 120))
open_difficulty() { # open_difficulty SHOT: prints the left edge of the difficulty panel
  grab before_popup
  xdotool mousemove "$popup_x" "$popup_y" click 3
  popup_open() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/before_popup.xwd" "$popup_x" "$popup_y" 60 60)" -gt 500 ]]; }
  wait_until 5 popup popup_open || die "the right button opened no pop-up"
  xdotool mousemove $((popup_x + 30)) $((popup_y + 2 + 22 * 2 + 11))
  # The difficulty menu opens beside the pop-up over its third row: the
  # first border pixel right of the pointer on that row is its left edge.
  child_edge() { "$pprobe" "$work/$1.xwd" find $((popup_x + 40)) $((popup_y + 2 + 22 * 2 + 11)) 1 0 500 128 128 128 0; }
  child_open() { [[ "$(child_edge "$1")" -ge 0 ]]; }
  wait_until 5 "$1" child_open || die "the difficulty menu did not open beside the pop-up"
  echo $((popup_x + 40 + $(child_edge "$1")))
}
diff_row_y() { echo $((popup_y + 2 + 22 * 2 + 11 + 22 * $1)); } # the child's rows line up with the parent's third row
names=(hard normal easy)
for level in 0 1 2; do
  left="$(open_difficulty popup_difficulty)" || exit 1
  [[ "$level" -eq 0 ]] && save popup_difficulty "popup_difficulty"
  xdotool mousemove $((left + 60)) "$(diff_row_y "$level")" click 1
  closed_title() { ! changed "$1" title3; }
  wait_until 5 difficulty_chosen closed_title || die "the pop-up did not close after choosing ${names[level]}"
  left="$(open_difficulty popup_check)" || exit 1
  marks_shown=""
  for r in 0 1 2; do
    checked popup_check "$left" "$(diff_row_y "$r")" && marks_shown="$marks_shown$r"
  done
  save popup_check "popup_${names[level]}"
  [[ "$marks_shown" == "$level" ]] && pass "the pop-up sets the difficulty ${names[level]} (only its row is checked)" ||
    fail "after choosing ${names[level]} the checked rows are '$marks_shown'"
  close_menu
done
# The bar shows the same mark: easy, the third row of 難易度.
open_bar 2 bar_difficulty
difficulty_left="$(bar_left 2)"
if checked bar_difficulty "$difficulty_left" "$(row_y 2)" && ! checked bar_difficulty "$difficulty_left" "$(row_y 1)"; then
  pass "the bar's 難易度 menu shows the mark on 簡単 chosen in the pop-up"
else
  fail "the bar's 難易度 menu does not follow the pop-up"
fi
save bar_difficulty
close_menu

# Credit: the second row of メインメニュー, a box closed with Enter.
caption_pixels() { "$pprobe" "$work/$1.xwd" count 0 0 "$screen_w" "$screen_h" 30 60 120 0; }
open_bar 0 main_menu
save main_menu
xdotool mousemove $((wx + 40)) "$(row_y 1)" click 1
credit_open() { [[ "$(caption_pixels "$1")" -ge 1000 ]]; }
# The box's own loop takes its keys, and waits without the frame loop's ticks.
x_still_passes=0 wait_for_still credit credit_open || die "クレジット opened no box"
save credit
xdotool key Return
credit_closed() { [[ "$(caption_pixels "$1")" -lt 100 ]] && ! changed "$1" title3; }
wait_until 5 credit_closed credit_closed && pass "the credit box opens from the bar and Enter closes it" ||
  fail "the credit box did not close on Enter"

# ---------------------------------------------------------------- full screen
grab windowed
# check_full HOW: the window fills the screen with the picture scaled, or the
# game refused with its failure box and stayed windowed.
screen_filled() { local x y w h; read -r x y w h < <(geometry); [[ "$w" -eq "$screen_w" && "$h" -eq "$screen_h" ]]; }
full_or_refused() { screen_filled || { grab "$1" && [[ "$(caption_pixels "$1")" -ge 1000 ]]; }; }
# The picture is scaled to fit, aspect kept, centred.
scaled_tw=$screen_w
scaled_th=$((screen_w * 480 / 640))
[[ "$scaled_th" -gt "$screen_h" ]] && { scaled_th=$screen_h; scaled_tw=$((screen_h * 640 / 480)); }
scaled_match() { # scaled_match SHOT: per cent of samples of the window's picture found scaled
  local m t
  read -r m t < <("$pprobe" "$work/$1.xwd" scaled "$work/windowed.xwd" "$gx" "$gy" 640 480 \
    $(((screen_w - scaled_tw) / 2)) $(((screen_h - scaled_th) / 2)) "$scaled_tw" "$scaled_th" 40)
  [[ "${t:-0}" -gt 0 ]] && echo $((m * 100 / t)) || echo 0
}
scaled_shown() { screen_filled && [[ "$(scaled_match "$1")" -ge 85 ]]; }
check_full() {
  local fx fy fw fh
  wait_for full_or_refused "full_$1"
  read -r fx fy fw fh < <(geometry)
  full=1
  if [[ "$fw" -eq "$screen_w" && "$fh" -eq "$screen_h" ]]; then
    wait_until 2 "full_$1" scaled_shown
    save "full_$1" "full_screen_$1"
    local tw=$scaled_tw th=$scaled_th
    if scaled_shown "full_$1"; then
      pass "$1 enters full screen: ${fw}x${fh}, the title scaled to ${tw}x${th} ($(scaled_match "full_$1") % of samples match)"
    else
      fail "$1 fills the screen but the picture is not the title scaled (only $(scaled_match "full_$1") % of samples match)"
    fi
    full_on=1
  else
    full=0
    grab "full_$1"
    save "full_$1" "full_screen_refused_$1"
    if [[ "$(caption_pixels "full_$1")" -ge 1000 ]]; then
      pass "$1: full screen refused with the failure box; the window stays"
      xdotool key Return
      box_gone() { [[ "$(caption_pixels "$1")" -lt 100 ]]; }
      wait_until 2 "refusal_closed_$1" box_gone || fail "the failure box did not close on Enter"
    else
      fail "$1 neither filled the screen (${fw}x${fh}) nor showed the failure box"
    fi
    full_on=0
  fi
}
back_in_window() {
  local x y w h
  read -r x y w h < <(geometry)
  [[ "$x $y $w $h" == "$wx $wy $ww $wh" ]] && grab "$1" && ! changed "$1" windowed
}
check_windowed() {
  local x y w h
  wait_for back_in_window "back_$1"
  full=0
  read -r x y w h < <(geometry)
  grab "back_$1"
  save "back_$1" "windowed_again_$1"
  if [[ "$x $y $w $h" == "$wx $wy $ww $wh" ]] && ! changed "back_$1" windowed; then
    pass "$1 returns to the window with its bar and the same picture"
  else
    fail "after $1 the window is at $x,$y ${w}x${h} (was $wx,$wy ${ww}x${wh})"
  fi
}
focus
xdotool key alt+Return
check_full alt_enter
if [[ "$full_on" -eq 1 ]]; then
  xdotool key alt+Return
  check_windowed alt_enter
fi
open_bar 0 main_menu2
xdotool mousemove $((wx + 40)) "$(row_y 0)" click 1
check_full menu_item
if [[ "$full_on" -eq 1 ]]; then
  # Out again through the pop-up, which stays reachable without the bar:
  # its first row (メインメニュー), then フルスクリーン.
  grab full_no_popup
  xdotool mousemove $((screen_w / 2)) $((screen_h / 3)) click 3
  full_popup_open() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/full_no_popup.xwd" $((screen_w / 2)) $((screen_h / 3)) 60 60)" -gt 500 ]]; }
  wait_until 2 full_popup_open full_popup_open || die "the right button opened no pop-up in full screen"
  xdotool key Down Right
  # The first row's menu opens beside the pop-up.
  full_child_open() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/full_popup_open.xwd" 0 0 "$screen_w" "$screen_h")" -gt 500 ]]; }
  wait_until 2 full_popup full_child_open || die "Down and Right in the full-screen pop-up opened no menu"
  full=1
  save full_popup "full_screen_popup"
  xdotool key Return
  check_windowed popup_item
fi

# ---------------------------------------------------------------- sound
read -r title_rms title_peak < <(rms_between "${marks[title_start]}" "${marks[title_end]}")
read -r battle_rms battle_peak < <(rms_between "${marks[battle_start]}" "${marks[battle_end]}")
read -r lost_rms lost_peak < <(rms_between "${marks[lost_start]}" "${marks[lost_end]}")
read -r silent_rms _ < <(rms_between 0 $((audio_bytes_per_second / 4)))
log "sound RMS (of full scale, mean / peak of 50 ms windows): title $title_rms / $title_peak," \
    "first battle $battle_rms / $battle_peak, lost fight $lost_rms / $lost_peak, first 0.25 s $silent_rms"
awk -v r="$title_rms" 'BEGIN { exit !(r > 0.005) }' && pass "the title music sounds (RMS $title_rms)" ||
  fail "the title is silent (RMS $title_rms)"
awk -v r="$battle_rms" 'BEGIN { exit !(r > 0.005) }' && pass "the battle sounds (RMS $battle_rms)" ||
  fail "the battle is silent (RMS $battle_rms)"
awk -v r="$lost_rms" 'BEGIN { exit !(r > 0.005) }' && pass "the lost fight sounds (RMS $lost_rms)" ||
  fail "the lost fight is silent (RMS $lost_rms)"
louder=0
loud_words=0
muted=0
muted_words=0
for i in "${!typing_rms[@]}"; do
  if [[ "${word_sound[i]}" -eq 1 ]]; then
    log "  word $((i + 1)): music alone ${quiet_rms[i]}, with key clicks ${typing_rms[i]}"
    loud_words=$((loud_words + 1))
    awk -v q="${quiet_rms[i]}" -v t="${typing_rms[i]}" 'BEGIN { exit !(t > q * 1.1 + 0.002) }' && louder=$((louder + 1))
  else
    log "  word $((i + 1)), effects off: music alone ${quiet_rms[i]}, while typing ${typing_rms[i]}"
    muted_words=$((muted_words + 1))
    awk -v q="${quiet_rms[i]}" -v t="${typing_rms[i]}" 'BEGIN { exit !(t < q * 1.5 + 0.02) }' && muted=$((muted + 1))
  fi
done
[[ "$loud_words" -gt 0 && "$louder" -ge $(((loud_words + 1) / 2)) ]] &&
  pass "key clicks sound over the music ($louder of $loud_words words louder while typing)" ||
  fail "typing is not louder than the music alone ($louder of $loud_words words)"
[[ "$muted_words" -gt 0 && "$muted" -ge $(((muted_words + 1) / 2)) ]] &&
  pass "with sound effects off the keys are silent ($muted of $muted_words words no louder than the music)" ||
  fail "with sound effects off typing still sounds ($muted of $muted_words words quiet)"

# ---------------------------------------------------------------- quit
"$closer" "$wid" || fail "could not ask the window to close"
if ! wait_for_exit; then
  fail "the game did not end when its window was closed"
else
  status=$game_status
  [[ "$status" -eq 0 ]] && pass "closing the window ends the game with exit code 0" || fail "the game exited with $status"
fi
[[ -e "$game/temp.mid" ]] && log "note: temp.mid is left in the working folder after the quit"

log "$shot_count screenshots in $shots; the whole play took $(($(elapsed) / 1000)) s"
if [[ "$failures" -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all play checks passed"
