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
set -uo pipefail

if [[ "${1:-}" != --inner ]]; then
  for tool in Xvfb xdotool xwd xwininfo dbus-daemon ibus-daemon ibus setpriv tar gzip iconv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [[ -x /usr/lib/ibus-mozc/ibus-engine-mozc ]] || { echo "SKIP: ibus-mozc is not installed"; exit 77; }
  mkdir -p "$5"
  shots="$(realpath "$5")"
  rm -f "$shots"/*.png "$shots"/*.txt
  for f in ga wa ta type; do
    [[ -f "$6/$f" ]] || { echo "FAIL: no built game data: $6/$f is missing" >&2; exit 1; }
  done
  if [[ "$(id -u)" -ne 0 ]]; then
    exec bash "${BASH_SOURCE[0]}" --inner "$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")" \
      "$(realpath "$4")" "$shots" "$(realpath "$6")"
  fi
  # As nobody: everything the session reads is copied where nobody may read it.
  outer="$(mktemp -d "${TMPDIR:-/tmp}/tavine-im.XXXXXX")"
  trap 'rm -rf "$outer"' EXIT
  here="$(dirname "${BASH_SOURCE[0]}")"
  mkdir -p "$outer/tests/play" "$outer/tests/support" "$outer/bin" "$outer/data" "$outer/shots"
  cp "${BASH_SOURCE[0]}" "$outer/tests/play/"
  cp "$here/../support/xvfb.sh" "$outer/tests/support/"
  cp "$1" "$outer/bin/tavine" && cp "$2" "$outer/bin/xwd_probe" && cp "$3" "$outer/bin/play_probe" &&
    cp "$4" "$outer/bin/witness" || { echo "FAIL: cannot copy the programs" >&2; exit 1; }
  for f in ga wa ta type; do cp "$6/$f" "$outer/data/"; done
  chmod -R a+rX "$outer"
  chown -R nobody "$outer/shots"
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env HOME=/nonexistent TMPDIR="$outer/shots" bash "$outer/tests/play/input_method_test.sh" --inner \
    "$outer/bin/tavine" "$outer/bin/xwd_probe" "$outer/bin/play_probe" "$outer/bin/witness" "$outer/shots" \
    "$outer/data"
  status=$?
  cp "$outer/shots"/*.png "$outer/shots"/*.txt "$shots/" 2>/dev/null
  exit "$status"
fi

shift
tavine="$1" xprobe="$2" pprobe="$3" witness="$4" shots="$5" data="$6"
slow=1
grep -q __asan_init "$tavine" && slow=4

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-im.XXXXXX")"
xvfb_pid=""
game_pid=""
witness_pid=""
dbus_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
# mozc's server leaves its session and lives on by itself: ended by its id,
# found by the home folder this test gave it.
end_mozc() {
  local p
  for p in $(pgrep -u "$(id -u)" -f '^/usr/lib/mozc/mozc_' 2>/dev/null); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$work/home" && kill "$p" 2>/dev/null
  done
}
cleanup() {
  [[ -n "$witness_pid" ]] && kill "$witness_pid" 2>/dev/null
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && timeout 5 ibus exit >/dev/null 2>&1
  end_game_and_xvfb
  end_mozc
  [[ -n "$dbus_pid" ]] && kill "$dbus_pid" 2>/dev/null
  [[ -f "$work/stderr.txt" ]] && cp "$work/stderr.txt" "$shots/game_stderr.txt"
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  [[ -n "${last_shot:-}" && -f "$work/$last_shot.xwd" ]] && save "$last_shot" "failed_at_$last_shot"
  [[ -f "$work/stderr.txt" ]] && sed 's/^/  game: /' "$work/stderr.txt" | tail -n 20 >&2
  exit 1
}
# deadline SECONDS: sets the end of a wait; past EXPR is true once it has passed.
deadline() { wait_end=$(($(date +%s%N) + $1 * slow * 1000000000)); }
past() { [[ "$(date +%s%N)" -gt "$wait_end" ]]; }

# ---------------------------------------------------------------- data set
# The first opponent fights with these words, a defense of 1 and a slow clock.
words=("猫|ねこ|neko" "三毛猫|みけねこ|mikeneko" "猫のあくび|ねこのあくび|nekonoakubi"
  "猫の肉球|ねこのにくきゅう|nekononikukyuu" "招き猫のおてて|まねきねこのおてて|manekinekonootete")
game="$work/game"
mkdir -p "$game" "$work/ta" "$work/pictures" "$work/home" "$work/run"
chmod 700 "$work/run"
for f in ga wa type; do ln -s "$data/$f" "$game/$f"; done
tar -xf "$data/ta" -C "$work/ta" || die "cannot unpack ta"
tar -tf "$data/ta" >"$work/ta.list"
lines=()
for w in "${words[@]}"; do
  IFS='|' read -r shown reading _ <<<"$w"
  lines+=("$shown,$reading")
done
{
  gzip -dc "$work/ta/ch1" | iconv -f CP932 -t UTF-8 |
    awk '/^#defense,/ { print "#defense,1"; next } /^#speed,/ { print "#speed,1"; next } /^#end/ { print; exit } { print }'
  printf '%s\n' "${lines[@]}"
} | iconv -f UTF-8 -t CP932 | gzip -n -9 >"$work/ta/ch1.new" && mv "$work/ta/ch1.new" "$work/ta/ch1" ||
  die "cannot rewrite ch1"
(cd "$work/ta" && LC_ALL=C tar --format=ustar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
  --mode=0644 --no-recursion --verbatim-files-from -cf "$game/ta" -T "$work/ta.list") || die "cannot pack ta"
for name in title sframe frame winfont losefont; do
  tar -xOf "$data/ga" "$name.bgz" | gzip -dc >"$work/pictures/$name.bmp" || die "no $name.bgz in ga"
done
pic() { echo "$work/pictures/$1.bmp"; }
waits() { gzip -dc "$work/ta/$1" | iconv -f CP932 -t UTF-8 | sed -n '/^#start,/,$p' | grep -cE '^#(high|low|middle|battle),'; }

# ---------------------------------------------------------------- X server
# Xvfb picks a free display itself and names it on a descriptor when ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline 20
until [[ -s "$work/display" ]]; do
  kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
  past && die "Xvfb named no display within 20 s"
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
echo "Xvfb on $DISPLAY"

# ---------------------------------------------------------------- input method
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/run"
# As a Japanese desktop sets it up for every program.
export XMODIFIERS=@im=ibus GTK_IM_MODULE=ibus QT_IM_MODULE=ibus
{ read -r DBUS_SESSION_BUS_ADDRESS && read -r dbus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
[[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" && -n "$dbus_pid" ]] || die "no D-Bus bus of our own"
export DBUS_SESSION_BUS_ADDRESS
# mozc composes kana from the start, as a player who typed Japanese last leaves it.
mkdir -p "$XDG_CONFIG_HOME/mozc"
printf '%s\n' 'engines {' '  name : "mozc-jp"' '  longname : "Mozc"' '  layout : "default"' '  layout_variant : ""' \
  '  layout_option : ""' '  rank : 80' '}' 'active_on_launch: True' >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto"
ibus-daemon --xim --daemonize --replace >"$work/ibus.log" 2>&1 || die "ibus-daemon did not start"
# ibus answers before it has read its engines: until it has taken mozc-jp.
deadline 30
until [[ "$(timeout 5 ibus engine 2>/dev/null)" == mozc-jp ]]; do
  past && die "ibus did not take the mozc-jp engine within 30 s: $(tail -n 3 "$work/ibus.log")"
  timeout 5 ibus engine mozc-jp >/dev/null 2>&1
  sleep 0.2
done
pass "ibus runs on a bus of its own with the engine $(timeout 5 ibus engine)"

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null; }
# The witness: a window with SDL's text input, which the input method serves.
"$witness" >"$work/witness.txt" 2>&1 &
witness_pid=$!
deadline 20
until wid="$(xdotool search --onlyvisible --name 'text input witness' 2>/dev/null | head -n 1)" && [[ -n "$wid" ]]; do
  past && die "the witness window did not appear"
  sleep 0.1
done
focus "$wid"
deadline 30
tries=0
until grep -q '^editing か' "$work/witness.txt"; do
  if past; then
    # Not the game's doing: without an input method that composes, this
    # test cannot show anything.
    echo "SKIP: mozc composed nothing in the witness window within $((30 * slow)) s (it got:" \
      "$(head -c 200 "$work/witness.txt" | tr '\n' ' ')): the input method did not switch on here"
    exit 77
  fi
  # Keys until mozc's server has come up; each "ka" makes another か. A
  # server that came up late may have left the engine in direct input:
  # choosing the engine again switches it on.
  tries=$((tries + 1))
  if ((tries % 6 == 0)); then
    timeout 5 ibus engine xkb:us::eng >/dev/null 2>&1
    timeout 5 ibus engine mozc-jp >/dev/null 2>&1
    focus "$wid"
  fi
  xdotool type --delay 100 ka
  sleep 0.2
done
pass "the input method is on: \"ka\" typed into a window with SDL's text input became $(grep '^editing' "$work/witness.txt" | tail -n 1)"
kill "$witness_pid" 2>/dev/null
wait "$witness_pid" 2>/dev/null
witness_pid=""

# ---------------------------------------------------------------- the game
(cd "$game" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$tavine") \
  >"$work/stdout.txt" 2>"$work/stderr.txt" &
game_pid=$!
wait_for_window $((100 * slow)) --onlyvisible --name Tavine
read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
gx=$wx
gy=$((wy + wh - 480))
focus "$wid"

shot_count=0
last_shot=""
grab() { xwd -root -silent >"$work/$1.xwd" || die "xwd failed"; last_shot="$1"; }
save() {
  shot_count=$((shot_count + 1))
  "$xprobe" "$work/$1.xwd" png "$shots/$(printf '%02d' "$shot_count")_${2:-$1}.png" "$wx" "$wy" "$ww" "$wh" ||
    die "cannot write ${2:-$1}.png"
}
bmp_match() { # bmp_match SHOT PICTURE X Y MODE [RX RY RW RH]: matched per cent
  local s="$1" p="$2" x="$3" y="$4" m t
  shift 4
  read -r m t _ < <("$pprobe" "$work/$s.xwd" bmp "$(pic "$p")" $((x + gx)) $((y + gy)) "$@")
  [[ "${t:-0}" -gt 0 ]] && echo $((m * 100 / t)) || echo 0
}
changed() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/$2.xwd" "$gx" "$gy" 640 480)" -gt 200 ]]; }
wait_until() { # wait_until SECONDS NAME TEST [ARGS]: screenshots until TEST NAME ARGS holds
  local name="$2" test="$3"
  deadline "$1"
  shift 3
  while :; do
    grab "$name"
    "$test" "$name" "$@" && return 0
    past && return 1
    sleep 0.1
  done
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

is_title() { [[ "$(bmp_match "$1" title 0 0 plain 0 0 640 290)" -ge 99 ]]; }
wait_until 20 title is_title || die "the title did not follow the logo"
is_select() { [[ "$(bmp_match "$1" sframe 0 0 plain 0 0 260 110)" -ge 99 ]]; }
xdotool key Return
wait_until 10 story_list is_select || die "Enter on the story entry did not open the character list"
xdotool key Return
not_select() { ! is_select "$1"; }
wait_until 20 story_open not_select || die "Enter on the first chapter did not leave the character list"
n="$(waits story1)"
for i in $(seq 0 "$n"); do
  grab before_enter
  # The opening pause, then one Enter for each waiting line, each changing the screen.
  [[ "$i" -gt 0 ]] && xdotool key Return
  wait_until 10 after_enter changed before_enter || die "Enter number $i of $n in story1 changed nothing"
done
frame_shown() { [[ "$(bmp_match "$1" frame 0 0 plain 0 0 640 15)" -ge 99 ]]; }
is_won() { [[ "$(bmp_match "$1" winfont 0 83 decoder)" -ge 95 && "$(bmp_match "$1" losefont 326 83 decoder)" -ge 95 ]]; }
ready() { frame_shown "$1" && { is_won "$1" || guide_word "$1" >/dev/null; }; }

words_done=0
keys_sent=0
while :; do
  wait_until 15 word ready || die "no word and no win after $words_done words"
  is_won word && break
  romaji="$(guide_word word)"
  [[ "$words_done" -eq 0 ]] && save word "battle_with_the_input_method_on"
  focus "$wid"
  xdotool type --delay 50 "$romaji"
  keys_sent=$((keys_sent + ${#romaji}))
  words_done=$((words_done + 1))
  typed() { is_won "$1" || { [[ "$(guide_word "$1")" != "$romaji" ]] && frame_shown "$1"; }; }
  wait_until 10 after_word typed ||
    die "word $words_done ($romaji) did not finish: keys did not reach the game as typed"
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
wait "$game_pid"
status=$?
game_pid=""
[[ "$status" -eq 0 ]] && pass "SIGTERM ends the game with 0" || fail "the game ended with $status after SIGTERM"
echo "$shot_count screenshots in $shots"
[[ "$failures" -eq 0 ]] || exit 1
