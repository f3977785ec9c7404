# A Japanese input method switched on, as Japanese players keep it: ibus
# with mozc composing kana on every window, on a private D-Bus bus and with a
# home folder of the script's own. Shared by tests/play/input_method_test.sh
# and bench/input_method_keys.sh; source it after tests/support/xvfb.sh.
#
#   im_need_tools
#       Exits 77 (skipped) when ibus, mozc or a tool the set-up needs is missing.
#   im_as_nobody OUT_DIR SCRIPT [ARG...]
#       mozc refuses to run as root: as root, runs SCRIPT --inner ARG... as
#       nobody, each ARG that names a file or folder copied where nobody may
#       read it, OUT_DIR (when it is one of the ARGs) replaced by a folder
#       nobody may write and copied back afterwards; exits with the script's
#       status. As another user it runs SCRIPT --inner with the ARGs as they
#       are. Either way it does not return.
#   im_start_session
#       The session under $work: HOME, the XDG folders, the variables a
#       Japanese desktop sets for every program (XMODIFIERS, GTK_IM_MODULE,
#       QT_IM_MODULE), a D-Bus bus of its own (im_dbus_pid) and ibus-daemon
#       with the mozc-jp engine taken and switched on from the start. Needs
#       DISPLAY; ends the script through its `die` when ibus will not start.
#   im_witness_composes WITNESS
#       Types "ka" into WITNESS (a window with SDL's text input, which the
#       input method serves) until mozc composes か in it; exits 77 when it
#       never does within the test's deadline: without an input method that
#       composes, nothing here can show anything.
#   im_end_session
#       Ends ibus, the mozc server this session started and its bus, for the
#       EXIT trap.
#
# The first story chapter made to order, and its screens read (the game's
# picture at gx, gy; the probes in $xprobe and $pprobe):
#
#   im_unpack_ta DATA
#       The members of DATA/ta into $work/ta, their order kept.
#   im_rewrite MEMBER AWK_KEYS [LINE...]
#       MEMBER of $work/ta with its lines up to #end edited by the awk
#       program AWK_KEYS and the words after it replaced by the LINEs.
#   im_pack_ta OUT
#       $work/ta packed again, as the game reads it, into OUT.
#   im_pictures DATA NAME...
#       The pictures NAME of DATA/ga as bitmaps in $work/pictures.
#   bmp_match SHOT PICTURE X Y MODE [RX RY RW RH]
#       How much of PICTURE (im_pictures) the screenshot SHOT shows at X, Y
#       of the game's picture, in per cent.
#   changed SHOT OTHER
#       More than 200 pixels of the game's picture differ between the two.
#   waits MEMBER
#       How many times the event script MEMBER waits for Enter.

im_dbus_pid=""
im_witness_pid=""

im_need_tools() {
  local tool
  for tool in Xvfb xdotool xwd xwininfo dbus-daemon ibus-daemon ibus setpriv tar gzip iconv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [[ -x /usr/lib/ibus-mozc/ibus-engine-mozc ]] || { echo "SKIP: ibus-mozc is not installed"; exit 77; }
}

im_as_nobody() {
  local out=$1 script=$2
  shift 2
  if [[ "$(id -u)" -ne 0 ]]; then
    exec bash "$script" --inner "$@"
  fi
  local outer arg n=0 status
  outer="$(mktemp -d "${TMPDIR:-/tmp}/tavine-im.XXXXXX")"
  trap 'rm -rf "$outer"' EXIT
  mkdir -p "$outer/$(dirname "${script#"$(im_tree)"/}")" "$outer/tests/support" "$outer/in" "$outer/out"
  cp "$script" "$outer/${script#"$(im_tree)"/}"
  cp "$(im_tree)"/tests/support/*.sh "$outer/tests/support/"
  local inner=()
  for arg in "$@"; do
    n=$((n + 1))
    if [[ -n "$out" && "$arg" == "$out" ]]; then
      inner+=("$outer/out")
    elif [[ -d "$arg" ]]; then
      cp -r "$arg" "$outer/in/$n" || { echo "FAIL: cannot copy $arg" >&2; exit 1; }
      inner+=("$outer/in/$n")
    elif [[ -f "$arg" ]]; then
      cp "$arg" "$outer/in/$n" || { echo "FAIL: cannot copy $arg" >&2; exit 1; }
      inner+=("$outer/in/$n")
    else
      inner+=("$arg")
    fi
  done
  chmod -R a+rX "$outer"
  chown -R nobody "$outer/out"
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env HOME=/nonexistent TMPDIR="$outer/out" bash "$outer/${script#"$(im_tree)"/}" --inner "${inner[@]}"
  status=$?
  if [[ -n "$out" ]]; then
    mkdir -p "$out"
    find "$outer/out" -maxdepth 1 -type f \( -name '*.png' -o -name '*.txt' \) -exec cp {} "$out/" \; 2>/dev/null
  fi
  exit "$status"
}
# The source tree this file lies in (tests/support/..).
im_tree() { (cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P); }

# mozc's server leaves its session and lives on by itself: ended by its id,
# found by the home folder this session gave it.
im_end_mozc() {
  local p
  for p in $(pgrep -u "$(id -u)" -f '^/usr/lib/mozc/mozc_' 2>/dev/null); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$work/home" && kill "$p" 2>/dev/null
  done
}

im_end_session() {
  if [[ -n "$im_witness_pid" ]]; then
    kill "$im_witness_pid" 2>/dev/null
    wait "$im_witness_pid" 2>/dev/null
    im_witness_pid=""
  fi
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" && -n "$im_dbus_pid" ]] && timeout 5 ibus exit >/dev/null 2>&1
  im_end_mozc
  [[ -n "$im_dbus_pid" ]] && kill "$im_dbus_pid" 2>/dev/null
  im_dbus_pid=""
}

im_engine_taken() {
  [[ "$(timeout 5 ibus engine 2>/dev/null)" == mozc-jp ]] && return 0
  timeout 5 ibus engine mozc-jp >/dev/null 2>&1
  return 1
}

im_start_session() {
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  export XDG_RUNTIME_DIR="$work/run"
  # As a Japanese desktop sets it up for every program.
  export XMODIFIERS=@im=ibus GTK_IM_MODULE=ibus QT_IM_MODULE=ibus
  { read -r DBUS_SESSION_BUS_ADDRESS && read -r im_dbus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" && -n "$im_dbus_pid" ]] || die "no D-Bus bus of our own"
  export DBUS_SESSION_BUS_ADDRESS
  # mozc composes kana from the start, as a player who typed Japanese last leaves it.
  mkdir -p "$XDG_CONFIG_HOME/mozc"
  printf '%s\n' 'engines {' '  name : "mozc-jp"' '  longname : "Mozc"' '  layout : "default"' '  layout_variant : ""' \
    '  layout_option : ""' '  rank : 80' '}' 'active_on_launch: True' >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto"
  ibus-daemon --xim --daemonize --replace >"$work/ibus.txt" 2>&1 || die "ibus-daemon did not start"
  # ibus answers before it has read its engines: until it has taken mozc-jp.
  wait_for im_engine_taken || die "ibus did not take the mozc-jp engine ($x_wait_why): $(tail -n 3 "$work/ibus.txt")"
}

im_tries=0
im_composed() {
  grep -q '^editing か' "$work/witness.txt" && return 0
  # Keys until mozc's server has come up; each "ka" makes another か. A
  # server that came up late may have left the engine in direct input:
  # choosing the engine again switches it on.
  im_tries=$((im_tries + 1))
  if ((im_tries % 6 == 0)); then
    timeout 5 ibus engine xkb:us::eng >/dev/null 2>&1
    timeout 5 ibus engine mozc-jp >/dev/null 2>&1
    xdotool windowfocus --sync "$wid" 2>/dev/null
  fi
  xdotool type --delay 100 ka
  return 1
}

im_witness_composes() {
  "$1" >"$work/witness.txt" 2>&1 &
  im_witness_pid=$!
  local game_pid="" # the witness is no game: wait_for watches no process here
  wait_for_window --onlyvisible --name 'text input witness'
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
  im_tries=0
  if ! x_wait_limit=$(($(x_time_left) / 3)) wait_for im_composed; then
    echo "SKIP: mozc composed nothing in the witness window (it got:" \
      "$(head -c 200 "$work/witness.txt" | tr '\n' ' ')): the input method did not switch on here"
    exit 77
  fi
  kill "$im_witness_pid" 2>/dev/null
  wait "$im_witness_pid" 2>/dev/null
  im_witness_pid=""
}

# ---------------------------------------------------------------- the chapter and its screens
im_unpack_ta() {
  mkdir -p "$work/ta" "$work/pictures"
  tar -xf "$1/ta" -C "$work/ta" || die "cannot unpack ta"
  tar -tf "$1/ta" >"$work/ta.list"
}
im_rewrite() {
  local member=$1 keys=$2
  shift 2
  {
    gzip -dc "$work/ta/$member" | iconv -f CP932 -t UTF-8 | awk "$keys"' /^#end/ { print; exit } { print }'
    printf '%s\n' "$@"
  } | iconv -f UTF-8 -t CP932 | gzip -n -9 >"$work/ta/$member.new" && mv "$work/ta/$member.new" "$work/ta/$member" ||
    die "cannot rewrite $member"
}
im_pack_ta() {
  (cd "$work/ta" && LC_ALL=C tar --format=ustar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
    --mode=0644 --no-recursion --verbatim-files-from -cf "$1" -T "$work/ta.list") || die "cannot pack ta"
}
im_pictures() {
  local data=$1 name
  shift
  for name in "$@"; do
    tar -xOf "$data/ga" "$name.bgz" | gzip -dc >"$work/pictures/$name.bmp" || die "no $name.bgz in ga"
  done
}
bmp_match() {
  local s="$1" p="$2" x="$3" y="$4" m t
  shift 4
  read -r m t _ < <("$pprobe" "$work/$s.xwd" bmp "$work/pictures/$p.bmp" $((x + gx)) $((y + gy)) "$@")
  [[ "${t:-0}" -gt 0 ]] && echo $((m * 100 / t)) || echo 0
}
changed() { [[ "$("$xprobe" "$work/$1.xwd" diff "$work/$2.xwd" "$gx" "$gy" 640 480)" -gt 200 ]]; }
waits() { gzip -dc "$work/ta/$1" | iconv -f CP932 -t UTF-8 | sed -n '/^#start,/,$p' | grep -cE '^#(high|low|middle|battle),'; }
