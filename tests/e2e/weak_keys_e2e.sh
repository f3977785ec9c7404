#!/usr/bin/env bash
# The 記録 menu's 苦手なキー and 苦手特訓 in the real game: the weak-keys view
# is drawn in the game's window from the records (a key shaded by its miss
# rate, another page for the last ten fights), Escape gives the title back
# unchanged, and 苦手特訓 starts a fight from the title. In full screen, where
# the bar is gone, Alt+R opens 記録 as a pop-up at the picture's top left
# corner, and its entries work there as from the bar.
#
#   weak_keys_e2e.sh TAVINE XWD_PROBE SHOT_DIR DATA_DIR [HELD_CLOCK]
set -uo pipefail

tavine="$(realpath "$1")"
probe="$(realpath "$2")"
mkdir -p "$3"
shots="$(realpath "$3")"
data="$(realpath "$4")"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-weak-keys.XXXXXX")"
xvfb_pid=""
game_pid=""
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
x_xwd_probe="$probe"
[[ -n "${5:-}" && -f "$5" ]] && x_held_clock="$(realpath "$5")"
x_test_begin 300 "$shots"
cleanup() {
  end_game_and_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
x_report_helpers

for f in ga wa ta type; do
  [[ -f "$data/$f" ]] || die "no built game data: $data/$f is missing"
  ln -s "$data/$f" "$work/$f"
done
# One fight against ch1: over all fights z was missed 5 times in 15, k never;
# in the last ten (that one fight's own counts) z was clean.
cat >"$work/records.txt" <<'RECORDS'
tavine records 2
best ch1 story 1 0 200 95.0
fight ch1 story 1 won 200 95.0 3 40 12
recent 1
key all z 10 5
key all k 10 0
key 1 z 10 0
unit all %82%A0 10 5
end 7
RECORDS

# Room for full screen at twice the picture's size, crisp: 1280 x 960 at (0, 32).
start_xvfb 1280x1024x24 || die "Xvfb did not start"
[[ -n "$x_held_clock" ]] && hold_clock
start_game "$work" SDL_AUDIODRIVER=dummy "$tavine"
wait_for_window
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
read -r wx wy ww wh < <(geometry)
gx=$wx
gy=$((wy + wh - 480))
x_game_area "$gx" "$gy"
differs() { "$probe" "$work/$1.xwd" diff "$work/$2.xwd" "$gx" "$gy" 640 480; }
colour_at() { "$probe" "$work/$1.xwd" probe $((gx + $2)) $((gy + $3)); } # colour_at SHOT X Y: "r g b"
png() { "$probe" "$work/$1.xwd" png "$shots/$1.png" "$wx" "$wy" "$ww" "$wh"; }

logo_drawn() { [[ "$("$probe" "$work/$1.xwd" stats "$gx" "$gy" 640 480 | cut -d' ' -f1)" -ge 2 ]]; }
wait_for_screen logo logo_drawn || die "no logo ($x_wait_why)"
[[ -n "$x_held_clock" ]] && release_clock
# The title stands still, far from the logo, and the game has run on since
# (its wipe has ended).
title_shown() { [[ "$(differs "$1" logo)" -gt 10000 ]]; }
wait_for_still title title_shown || die "the title never stood still ($x_wait_why)"
png title
xdotool mousemove "$((gx + 500))" "$((gy + 300))"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# 記録 → 苦手なキー: the view's ground, z shaded darkest red, k white.
xdotool key alt+r
menu_open() { [[ "$(differs "$1" title)" -gt 0 ]]; }
wait_for_screen menu menu_open || die "Alt+R opened no menu ($x_wait_why)"
xdotool key k
view_shown() { [[ "$(colour_at "$1" 600 300)" == "236 232 222" ]]; }
if wait_for_still weak_keys view_shown; then
  pass "苦手なキー shows its view in the game's window"
else
  die "no weak-keys view (at 600,300: $(colour_at weak_keys 600 300); $x_wait_why)"
fi
png weak_keys
z_all="$(colour_at weak_keys 99 182)"
k_all="$(colour_at weak_keys 359 142)"
[[ "$z_all" == "200 40 40" ]] && pass "z, missed 5 times in 15, is shaded as the weakest band" ||
  fail "z is shaded $z_all, not 200 40 40"
[[ "$k_all" == "255 255 255" ]] && pass "k, never missed, is white" || fail "k is shaded $k_all, not white"

xdotool key space
recent_page() { [[ "$(colour_at "$1" 99 182)" == "255 255 255" ]]; }
if wait_for_still weak_keys_recent recent_page; then
  pass "Space turns to the last ten fights, where z was clean"
else
  fail "the last ten's page shows z as $(colour_at weak_keys_recent 99 182)"
fi
png weak_keys_recent

xdotool key Escape
back_to_title() { [[ "$(differs "$1" title)" -eq 0 ]]; }
if wait_for_still after_view back_to_title; then
  pass "Escape closes the view: the title is back as it was"
else
  fail "after Escape the title differs in $(differs after_view title) pixels"
fi

# 記録 in full screen: Alt+R opens it as a pop-up of its own at the picture's
# top left corner (the screen's (0, 32)), drawn at twice its size like the
# rest; its K opens the weak-keys view there too. Then back to the window.
xdotool key alt+Return
full_screen() { [[ "$(geometry)" == "0 0 1280 1024" ]]; }
wait_for full_screen || die "Alt+Enter did not fill the screen ($(geometry); $x_wait_why)"
full_title() { [[ "$(colour_at_screen "$1" 1200 600)" == "$(colour_at title 600 284)" ]]; }
colour_at_screen() { "$probe" "$work/$1.xwd" probe "$2" "$3"; }
wait_for_screen full_title full_title || die "the title is not shown at twice its size ($x_wait_why)"
xdotool key alt+r
# The pop-up's panel: its ground beside each of its three entries, and around
# their labels, with their ink.
records_popup() {
  local labels
  labels="$("$probe" "$work/$1.xwd" stats 48 36 240 132)"
  [[ "$("$probe" "$work/$1.xwd" probe 12 58 12 102 12 146 | sort -u)" == "250 250 250" ]] &&
    [[ "$labels" == *" 250 250 250 "* ]] && ((${labels%% *} >= 3))
}
if wait_for_screen full_popup records_popup; then
  pass "in full screen Alt+R opens 記録 as a pop-up at the picture's top left corner"
else
  die "Alt+R opened no pop-up in full screen (beside its entries: $("$probe" "$work/full_popup.xwd" probe 12 58 12 102 12 146 | tr '\n' ' '); $x_wait_why)"
fi
uneven="$("$probe" "$work/full_popup.xwd" blocks 2 0 32 320 136 | cut -d' ' -f1)"
[[ "$uneven" == "0" ]] && pass "the pop-up is drawn crisply at twice its size" ||
  fail "$uneven 2 x 2 blocks of the pop-up are not one colour"
"$probe" "$work/full_popup.xwd" png "$shots/full_screen_records_popup.png" 0 32 400 200
xdotool key k
full_view() { [[ "$(colour_at_screen "$1" 1200 632)" == "236 232 222" ]]; }
# The view takes Escape once it has been drawn and the game has run on: the
# picture fills the screen's 1280 x 960 below the top border.
if wait_for_still_in "0 32 1280 960" full_weak_keys full_view; then
  pass "its 苦手なキー opens the weak-keys view in full screen"
else
  fail "no weak-keys view in full screen (at 1200,632: $(colour_at_screen full_weak_keys 1200 632))"
fi
xdotool key Escape
wait_for_screen full_title_again full_title || die "Escape did not bring the title back in full screen ($x_wait_why)"
xdotool key alt+Return
windowed() { [[ "$(geometry)" == "$wx $wy $ww $wh" ]]; }
wait_for windowed || die "Alt+Enter did not bring the window back ($(geometry); $x_wait_why)"
wait_for_screen windowed_title back_to_title || die "the title did not come back in the window ($x_wait_why)"

# 記録 → 苦手特訓: a fight starts from the title.
xdotool key alt+r
wait_for_screen menu2 menu_open || die "Alt+R opened no menu the second time ($x_wait_why)"
xdotool key t
fight_shown() { [[ "$(differs "$1" title)" -gt 100000 && "$(colour_at "$1" 600 300)" != "236 232 222" ]]; }
if wait_for_screen drill fight_shown; then
  pass "苦手特訓 starts a fight from the title"
else
  fail "苦手特訓 changed only $(differs drill title) pixels of the title"
fi
png drill

kill -TERM "$game_pid"
wait_for_exit || fail "the game did not end on SIGTERM"
[[ "${game_status:-1}" -eq 0 ]] || fail "the game ended with status ${game_status:-?}"
if ((failures > 0)); then
  echo "$failures check(s) failed; screenshots in $shots" >&2
  exit 1
fi
echo "all weak-keys checks passed; screenshots in $shots"
