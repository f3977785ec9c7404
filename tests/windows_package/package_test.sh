#!/usr/bin/env bash
# The Windows packages, checked from the outside:
# - made again from the same inputs, the zip and the installer are the same bytes;
# - the zip holds exactly the game, its data (the same bytes as the data build),
#   the font and the three licences and the readme as Windows text, every file
#   with the one fixed time, in byte order;
# - the installer, run silently under Wine (private Xvfb, prefix and home),
#   puts the same files in Program Files with the launcher and the uninstaller,
#   makes the Start-menu entry and registers itself in Add/Remove Programs;
# - the launcher, with a probe standing in for the game, copies the data to
#   %LOCALAPPDATA%\Tavine, starts the game there and passes on its exit code;
#   it refreshes its copies after an upgrade and leaves a player's own file;
# - the silent uninstaller removes the game, the entry and the registration
#   and keeps the player's progress; in Japanese, the entry is "Tavine～", and
#   /REMOVEPROGRESS removes the progress too.
#
#   package_test.sh ZIP SETUP PROBE_EXE MAKE_PACKAGES VERSION EPOCH GAME LAUNCHER DATA FONT FONT_COPYRIGHT ICON_PNG [STRIP]
#
# (everything after MAKE_PACKAGES is what make-packages.sh was given, bar OUT_DIR).
set -uo pipefail

zip=$(realpath "$1") setup=$(realpath "$2") probe=$(realpath "$3") make_packages=$4
shift 4
package_args=("$@")
version=$1 epoch=$2 data=$5 font=$6

work=$(mktemp -d "${TMPDIR:-/tmp}/tavine-package.XXXXXX")
xvfb_pid=""
failures=0
deadline=$((SECONDS + 600)) # one deadline for the whole test, for slow machines

cleanup() {
  [[ -d "$work/prefix" ]] && WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

log() { echo "[$(printf '%4d' "$SECONDS") s] $*"; }
fail() {
  log "FAIL: $*"
  failures=$((failures + 1))
}
die() {
  log "FAIL: $*"
  exit 1
}
check() { # check WHAT COMMAND...
  local what=$1
  shift
  "$@" || fail "$what"
}
same_file() { cmp -s "$1" "$2"; }
# until_true WHAT COMMAND...: polls COMMAND until it succeeds, or dies at the deadline.
until_true() {
  local what=$1
  shift
  until "$@"; do
    ((SECONDS < deadline)) || die "$what"
    sleep 0.1
  done
}

for tool in unzip cmp Xvfb wine wineboot wineserver localedef; do
  command -v "$tool" >/dev/null || die "$tool is not installed"
done

# ---------------------------------------------------------------- the same bytes again
"$make_packages" "$work/again" "${package_args[@]}" >"$work/again.log" 2>&1 || die "make-packages failed: $(tail -n 5 "$work/again.log")"
check "the zip is not the same when made again" same_file "$zip" "$work/again/$(basename "$zip")"
check "the installer is not the same when made again" same_file "$setup" "$work/again/$(basename "$setup")"
log "made again: the same zip ($(stat -c %s "$zip") bytes) and installer ($(stat -c %s "$setup") bytes)"

# ---------------------------------------------------------------- the zip
expected="Tavine/LICENSE-data.txt
Tavine/LICENSE.txt
Tavine/README.txt
Tavine/fonts/IPA_Font_License_Agreement_v1.0.txt
Tavine/fonts/ipag.ttf
Tavine/ga
Tavine/ta
Tavine/tavine.exe
Tavine/type
Tavine/wa"
listed=$(unzip -Z1 "$zip")
[[ "$listed" == "$expected" ]] || fail "the zip holds, in this order:
$listed"
unzip -tq "$zip" >"$work/ziptest.txt" 2>&1 || fail "the zip is damaged: $(cat "$work/ziptest.txt")"
# A zip keeps times in two-second steps; zip rounds odd seconds up.
want_time=$(TZ=UTC date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)
times=$(TZ=UTC unzip -ZT "$zip" | awk '/^-/ { print $7 }' | sort -u)
[[ "$times" == "$want_time" ]] || fail "the zip's times are $times, not $want_time"
modes=$(unzip -Zs "$zip" | awk '/^-/ { print $1, $NF }' | grep -v -e '^-rw-r--r-- ' -e '^-rwxr-xr-x Tavine/tavine.exe$')
[[ -z "$modes" ]] || fail "files with other modes: $modes"

mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped" || die "cannot unpack the zip"
tree=$work/unzipped/Tavine
for member in ga wa ta type; do
  check "the zip's $member is not the built data" same_file "$tree/$member" "$data/$member"
done
check "the zip's font is not $font" same_file "$tree/fonts/ipag.ttf" "$font"
[[ "$(head -c 2 "$tree/tavine.exe")" == MZ ]] || fail "tavine.exe is not a Windows program"
# Windows text: a byte-order mark and CR LF, and otherwise the source as it is.
windows_text_of() { # windows_text_of FILE [SOURCE]
  [[ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')" == efbbbf ]] || return 1
  [[ "$(tr -cd '\n' <"$1" | wc -c)" == "$(grep -c $'\r$' "$1")" ]] || return 1
  [[ -z "${2:-}" ]] || tail -c +4 "$1" | sed 's/\r$//' | cmp -s - "$2"
}
source_dir=$(cd "$(dirname "$make_packages")/../.." && pwd)
check "LICENSE.txt is not LICENSE as Windows text" windows_text_of "$tree/LICENSE.txt" "$source_dir/LICENSE"
check "LICENSE-data.txt is not data/LICENSE as Windows text" windows_text_of "$tree/LICENSE-data.txt" "$source_dir/data/LICENSE"
check "README.txt is not Windows text" windows_text_of "$tree/README.txt"
for text in "■ 日本語" "■ English" "Tavine～  $version" "%LOCALAPPDATA%\\Tavine" "tavine.exe"; do
  grep -qF "$text" "$tree/README.txt" || fail "README.txt does not say \"$text\""
done
licence=$tree/fonts/IPA_Font_License_Agreement_v1.0.txt
check "the font's licence is not Windows text" windows_text_of "$licence"
for text in "IPAフォントライセンスv1.0" "IPA Font License Agreement v1.0"; do
  grep -qF "$text" "$licence" || fail "the font's licence lacks \"$text\""
done
log "zip: $(wc -l <<<"$listed") files, the data, the font and the texts as expected"

# ---------------------------------------------------------------- Wine
mkdir -p "$work/home"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_true "Xvfb did not start" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
# A home of its own, and no menu entries for the host's desktop.
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot -i </dev/null >"$work/wineboot.txt" 2>&1 || die "wineboot failed: $(tail -n 3 "$work/wineboot.txt")"
log "Wine prefix ready on $DISPLAY"

drive=$WINEPREFIX/drive_c
installed="$drive/Program Files/Tavine"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavine'
win() { # win COMMAND...: runs a Windows program, its output in $work/win.txt
  wine "$@" </dev/null >"$work/win.txt" 2>&1
}
win_ja() { # the same in a Japanese locale of the test's own
  env LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8 wine "$@" </dev/null >"$work/win.txt" 2>&1
}
gone() { [[ ! -e "$1" ]]; }
player_folder() { # the one %LOCALAPPDATA%\Tavine of the prefix's user
  local found=("$drive"/users/*/AppData/Local/Tavine)
  [[ ${#found[@]} == 1 && -d "${found[0]}" ]] && echo "${found[0]}"
}

# ---------------------------------------------------------------- installing
win "$setup" /S || die "the silent installer failed: $(cat "$work/win.txt")"
want_installed=$(printf '%s\n' LICENSE-data.txt LICENSE.txt README.txt fonts/IPA_Font_License_Agreement_v1.0.txt \
  fonts/ipag.ttf ga ta tavine-launcher.exe tavine.exe tavine.ico type uninstall.exe wa)
have_installed=$(cd "$installed" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[[ "$have_installed" == "$want_installed" ]] || fail "Program Files\\Tavine holds:
$have_installed"
while read -r name; do
  check "the installed $name is not the zip's" same_file "$installed/$name" "$tree/$name"
done <<<"$(cd "$tree" && find . -type f | sed 's|^\./||')"
check "the installed icon is not the package's" same_file "$installed/tavine.ico" "$work/again/stage/installer/tavine.ico"
[[ "$(head -c 4 "$installed/tavine.ico" | od -An -tx1 | tr -d ' \n')" == 00000100 ]] || fail "tavine.ico is not an icon"
check "no Start-menu entry \"Tavine\"" test -f "$menu/Tavine.lnk"
tr -d '\0' <"$menu/Tavine.lnk" | grep -qaF 'C:\Program Files\Tavine\tavine-launcher.exe' ||
  fail "the Start-menu entry does not start the launcher"
win reg query "$key" || fail "no Add/Remove Programs entry: $(cat "$work/win.txt")"
for value in "DisplayName    REG_SZ    Tavine" "DisplayVersion    REG_SZ    $version" \
  'UninstallString    REG_SZ    "C:\Program Files\Tavine\uninstall.exe"' \
  'QuietUninstallString    REG_SZ    "C:\Program Files\Tavine\uninstall.exe" /S'; do
  tr -d '\r' <"$work/win.txt" | grep -qF "    $value" || fail "the Add/Remove Programs entry lacks $value"
done
log "installed: $(wc -l <<<"$have_installed") files, the Start-menu entry and the Add/Remove Programs entry"

# ---------------------------------------------------------------- the launcher
cp "$probe" "$installed/tavine.exe"
win 'C:\Program Files\Tavine\tavine-launcher.exe'
code=$?
[[ $code == 7 ]] || fail "the launcher ended with $code, not the game's 7: $(cat "$work/win.txt")"
player=$(player_folder) || die "no %LOCALAPPDATA%\\Tavine after the first start"
started_in=$(tr -d '\r\n' <"$player/probe.txt" 2>/dev/null)
[[ "$started_in" =~ ^C:\\users\\[^\\]+\\AppData\\Local\\Tavine$ ]] ||
  fail "the game was started in \"$started_in\", not in %LOCALAPPDATA%\\Tavine"
for member in ga wa ta type; do
  check "the player's $member is not the installed one" same_file "$player/$member" "$installed/$member"
done
# An upgrade changes the installed "wa"; the player's own "ta" stays.
printf 'a newer wa' >>"$installed/wa"
printf 'the player'"'"'s own ta' >"$player/ta"
printf 'progress' >"$player/sa"
win 'C:\Program Files\Tavine\tavine-launcher.exe'
code=$?
[[ $code == 7 ]] || fail "the second start ended with $code"
check "the player's wa was not refreshed after the upgrade" same_file "$player/wa" "$installed/wa"
[[ "$(cat "$player/ta")" == "the player's own ta" ]] || fail "the player's own ta was replaced"
check "the player's ga changed" same_file "$player/ga" "$data/ga"
log "launcher: the game started in $started_in with a copy of the data, refreshed after an upgrade"

# ---------------------------------------------------------------- uninstalling
# The uninstaller runs on from a copy of itself, so its end is watched for:
# it removes the installation folder last.
win "$installed/uninstall.exe" /S || fail "the silent uninstaller failed: $(cat "$work/win.txt")"
until_true "the uninstaller left Program Files\\Tavine" gone "$installed"
check "the uninstaller left the Start-menu entry" gone "$menu/Tavine.lnk"
win reg query "$key" && fail "the uninstaller left the Add/Remove Programs entry"
[[ "$(cat "$player/sa" 2>/dev/null)" == progress ]] || fail "the uninstaller did not keep the player's progress"
log "uninstalled; the progress kept"

# ---------------------------------------------------------------- in Japanese
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >"$work/localedef.txt" 2>&1 ||
  die "cannot make a Japanese locale: $(cat "$work/localedef.txt")"
wineserver -k
win_ja "$setup" /S || die "the silent installer failed in Japanese"
check "no Start-menu entry \"Tavine～\"" test -f "$menu/Tavine～.lnk"
check "an English Start-menu entry in Japanese" gone "$menu/Tavine.lnk"
win_ja "$installed/uninstall.exe" /S /REMOVEPROGRESS ||
  fail "the silent uninstaller failed in Japanese"
until_true "the uninstaller left Program Files\\Tavine" gone "$installed"
check "the uninstaller left the Start-menu entry \"Tavine～\"" gone "$menu/Tavine～.lnk"
check "/REMOVEPROGRESS left the player's folder" gone "$player"
log "in Japanese: the entry \"Tavine～\"; uninstalled with the progress"

if ((failures > 0)); then
  log "$failures checks failed"
  exit 1
fi
log "PASS"
