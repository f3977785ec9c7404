#!/usr/bin/env bash
# Keys typed with a Japanese input method switched on, under load: does the
# game lose any on its side? A private Xvfb, D-Bus bus and ibus with mozc
# composing (tests/support/input_method.sh, the set-up of
# tests/play/input_method_test.sh; as nobody when run as root), busy
# processes beside it, and ROUNDS fights of the first story chapter in each
# of which 200 keys are sent with `xdotool type`. The game keeps every key
# of a fight in records.txt (typed and missed, per key): the keys it counted
# there are held against the keys sent.
#
#   input_method_keys.sh TAVINE XWD_PROBE PLAY_PROBE HELD_CLOCK WITNESS DATA_DIR
#
# (WITNESS: tests/play/text_input_witness, a window with SDL's text input
# that shows mozc composing before the game is typed into.)
#
# The fight is made so that only the transport of keys decides the count:
# one word of 30 kana (60 letters), typed right three times over and then
# for 20 letters (200 keys, every one counted as typed). The game's clock
# stands still while a word's keys are sent (the held clock), and the next
# word's keys wait until its hit has run its course and the new word
# stands (the battle drops keys during a hit, by design). Once the picture
# stands still with the game run on, every key sent has been taken. Then
# the clock runs again and one time-out (an opponent with a huge offense)
# ends the fight, which writes the records.
#
# Environment: TAVINE_BENCH_IM_ROUNDS (3), TAVINE_BENCH_IM_LOAD (busy shell
# loops beside the game, default: as many as the machine has cores),
# TAVINE_BENCH_IM_DELAY (ms between two keys, 20). Prints "im: key value"
# lines; exits 77 when ibus or mozc is missing or mozc does not compose.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/input_method.sh"
if [[ "${1:-}" != --inner ]]; then
  im_need_tools
  for f in ga wa ta type; do
    [[ -f "$6/$f" ]] || { echo "im: error no built game data in $6"; exit 1; }
  done
  im_as_nobody "" "$(realpath "${BASH_SOURCE[0]}")" "$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")" \
    "$(realpath "$4")" "$(realpath "$5")" "$(realpath "$6")"
fi
shift
tavine="$1" xprobe="$2" pprobe="$3" held_clock="$4" witness="$5" data="$6"
rounds="${TAVINE_BENCH_IM_ROUNDS:-3}"
busy="${TAVINE_BENCH_IM_LOAD:-$(nproc)}"
delay="${TAVINE_BENCH_IM_DELAY:-20}"

work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-im-keys.XXXXXX")"
xvfb_pid=""
game_pid=""
busy_pids=()
end_busy() {
  local p
  for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${busy_pids[@]}"; do wait "$p" 2>/dev/null; done
  busy_pids=()
}
cleanup() {
  end_busy
  end_game_and_xvfb
  im_end_session
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "im: error $*"; exit 1; }
x_xwd_probe="$xprobe"
x_held_clock="$held_clock"
x_test_begin $((300 + 120 * rounds))
load() { cut -d' ' -f1-3 /proc/loadavg; }

# ---------------------------------------------------------------- data set
# The first opponent: one word of 30 kana whose romaji are two letters each,
# a defense that four hits do not break, an offense that ends the fight with
# the first time-out, and a word clock (with the player's time allowance)
# of about 12 s a word while the clock runs.
reading="かきくけこがぎぐげごなにぬねのばびぶべぼまみむめもらりるれろ"
romaji="kakikukekogagigugegonaninunenobabibubebomamimumemorarirurero"
chunks=("$romaji" "$romaji" "$romaji" "${romaji:0:20}")
im_unpack_ta "$data"
im_rewrite ch1 '/^#offense,/ { print "#offense,500"; next } /^#defense,/ { print "#defense,10"; next } /^#speed,/ { print "#speed,100"; next }' \
  "$reading,$reading"
im_rewrite s0a '/^#time,/ { print "#time,100"; next }' "$(gzip -dc "$work/ta/s0a" | iconv -f CP932 -t UTF-8 | sed -n '/^#end/,$p' | sed 1d)"
im_pack_ta "$work/ta.tar"
im_pictures "$data" title sframe frame ch1_stand

# ---------------------------------------------------------------- X server and input method
start_xvfb || die "Xvfb did not start"
im_start_session
im_witness_composes "$witness"
echo "im: engine $(timeout 5 ibus engine)"

# ---------------------------------------------------------------- the screens
is_logo() { [[ "$("$xprobe" "$work/$1.xwd" stats "$gx" "$gy" 640 480 | awk '{print $1}')" -ge 2 ]]; }
is_title() {
  [[ "$(bmp_match "$1" title 0 0 plain 0 0 640 290)" -ge 99 && "$(bmp_match "$1" title 0 0 plain 0 360 640 120)" -ge 99 ]]
}
is_select() { [[ "$(bmp_match "$1" sframe 0 0 plain 0 0 260 110)" -ge 99 ]]; }
not_select() { ! is_select "$1"; }
in_battle() { [[ "$(bmp_match "$1" frame 0 0 plain 0 0 640 15)" -ge 99 && "$(bmp_match "$1" frame 0 0 plain 0 464 640 16)" -ge 99 ]]; }
# A new word ready to be typed: the opponent standing (not hit), the romaji
# guide under the word, the word box other than in SHOT (the word typed).
standing() { [[ "$(bmp_match "$1" ch1_stand 326 83 plain)" -ge 90 ]]; }
guide() { [[ "$("$pprobe" "$work/$1.xwd" extent $((17 + gx)) $((396 + gy)) 600 22 150)" != none ]]; }
new_word() {
  in_battle "$1" && standing "$1" && guide "$1" &&
    [[ "$("$xprobe" "$work/$1.xwd" diff "$work/$2.xwd" $((gx + 16)) $((gy + 359)) 608 69)" -gt 0 ]]
}
# The fight's line in records.txt, once written; the keys it counted.
fought() { [[ -f "$folder/records.txt" ]] && grep -q '^fight ' "$folder/records.txt"; }
counted() { awk '$1 == "key" && $2 == "all" { n += $4 + $5 } END { print n + 0 }' "$folder/records.txt"; }

# ---------------------------------------------------------------- load
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  busy_pids+=($!)
done
echo "im: busy_loops $busy load_at_start $(load)"

total_sent=0
total_counted=0
for round in $(seq "$rounds"); do
  folder="$work/round$round"
  mkdir -p "$folder"
  for f in ga wa type; do ln -s "$data/$f" "$folder/$f"; done
  cp "$work/ta.tar" "$folder/ta"
  x_game_log="$work/game$round"
  hold_clock
  start_game "$folder" SDL_AUDIODRIVER=dummy "$tavine"
  wait_for_window --onlyvisible --name Tavine
  read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                               /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
  gx=$wx
  gy=$((wy + wh - 480))
  x_game_area "$gx" "$gy"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
  wait_for_screen logo is_logo || die "round $round: no logo ($x_wait_why)"
  release_clock
  wait_for_still title is_title || die "round $round: no title ($x_wait_why)"
  xdotool key Return
  wait_for_still_in "0 0 270 480" list is_select || die "round $round: no character list ($x_wait_why)"
  xdotool key Return
  wait_for_still event not_select || die "round $round: no event ($x_wait_why)"
  cp "$work/event.xwd" "$work/before.xwd"
  for i in $(seq 0 "$(waits story1)"); do
    [[ "$i" -gt 0 ]] && xdotool key Return
    wait_for_still after changed before || die "round $round: Enter $i of story1 changed nothing ($x_wait_why)"
    cp "$work/after.xwd" "$work/before.xwd"
  done
  in_battle after || die "round $round: the story did not lead to the battle"
  # Each word's keys with the game's clock standing still, every one of them
  # taken once the picture stands with the game run on; then the clock runs
  # the hit, and the next word waits for the new word to stand.
  sent=0
  typing_ns=0
  cp "$work/event.xwd" "$work/typed.xwd" # the first word: any word box differs from the event's
  for chunk in "${chunks[@]}"; do
    wait_for_still_in "16 359 608 69" ready new_word typed || die "round $round: no new word after $sent keys ($x_wait_why)"
    hold_clock
    load_typing="$(load)"
    t0="$(x_now_ns)"
    xdotool type --delay "$delay" "$chunk"
    typing_ns=$((typing_ns + $(x_now_ns) - t0))
    sent=$((sent + ${#chunk}))
    wait_for_still typed in_battle || die "round $round: the fight did not stand still after $sent keys ($x_wait_why)"
    release_clock
  done
  wait_for fought || die "round $round: the fight wrote no records ($x_wait_why)"
  n="$(counted)"
  total_sent=$((total_sent + sent))
  total_counted=$((total_counted + n))
  echo "im: round $round keys_sent $sent keys_counted $n lost $((sent - n))" \
    "keys_per_s $(awk -v k="$sent" -v ns="$typing_ns" 'BEGIN {printf "%.1f", k / (ns / 1e9)}') load $load_typing"
  kill -TERM "$game_pid" 2>/dev/null
  wait_for_exit || die "round $round: the game did not end on SIGTERM"
done
end_busy
echo "im: keys_sent $total_sent keys_counted $total_counted lost $((total_sent - total_counted)) load_at_end $(load)"
