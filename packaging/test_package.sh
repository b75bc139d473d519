#!/usr/bin/env bash
# test_package.sh BUILD_FOLDER -- the Debian package from end to end: made
# with CPack, checked by lintian, installed with dpkg, its menu entry and
# metainfo validated, the installed game played by a player who is not root
# (through the title into level 1; a cleared level leaves the save in the
# player's ~/.local/share/vokri and the settings come from ~/.config/vokri),
# and removed again without a trace. Needs root (dpkg, a player account);
# exits 77 (skipped) without it. The games run on a virtual X display of the
# test's own, where the windows of tests running beside it cannot meet them.
#
# Whatever happens, the package is removed, the player account deleted and
# every file of the run cleaned up.
set -euo pipefail

build=$(readlink -f "${1:?usage: test_package.sh BUILD_FOLDER}")
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "[${SECONDS}s] $*"; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in cpack dpkg lintian desktop-file-validate appstreamcli xdotool xvfb-run runuser useradd userdel; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
if [ -z "${VOKRI_PACKAGE_TEST_DISPLAY:-}" ]; then
  VOKRI_PACKAGE_TEST_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
# NOTE: a vokri package someone installed on this machine would be replaced
# and then removed: leave such a machine alone.
if dpkg-query -W -f='${Status}' vokri 2>/dev/null | grep -q "installed"; then
  skip "a vokri package is already installed here"
fi

work=$(mktemp -d /tmp/vokri-package.XXXXXX)
chmod 755 "$work"
player=vokri-test-$$
home=$work/home
installed=0
made_player=0
game_pid_file=$work/run/game.pid

stop_game() {
  [ -s "$game_pid_file" ] || return 0
  local pid i
  pid=$(cat "$game_pid_file")
  kill "$pid" 2>/dev/null || true
  for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$game_pid_file"
}
clean_up() {
  local status=$? i
  set +e
  stop_game
  if [ "$installed" -eq 1 ]; then dpkg --purge vokri >/dev/null 2>&1; fi
  if [ "$made_player" -eq 1 ]; then
    # NOTE: userdel refuses while the player's last process is still ending.
    for i in $(seq 1 20); do userdel "$player" >/dev/null 2>&1 && break; sleep 0.5; done
  fi
  rm -rf "$work"
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

step "Package"
cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
version=$(sed -n 's/^vokri (\([^)]*\)).*/\1/p' <(gzip -dc "$build/packaging/changelog.gz"))
deb=$work/deb/vokri_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work/deb"; fail "no $(basename "$deb")"; }

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep -v "root privileges" "$work/lintian.log" || true

step "Install"
installed=1
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
dpkg -L vokri | sort >"$work/files"

desktop=/usr/share/applications/vokri.desktop
metainfo=/usr/share/metainfo/vokri.metainfo.xml
desktop-file-validate "$desktop" || fail "$desktop is not valid"
# NOTE: the project has no domain of its own for a reverse-DNS component id;
# the id is the package's and the menu entry's name.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
  fail "$metainfo is not valid"

game=/usr/lib/games/vokri
[ "$(readlink -f /usr/games/vokri)" = "$game/vokri" ] || fail "/usr/games/vokri does not lead to the game"
[ "$(readlink -f /usr/games/vokri-level)" = "$game/vokri-level" ] ||
  fail "/usr/games/vokri-level does not lead to the level toolkit"
for file in vokri tremblo vokri-level lib32/libtremblo.so vokri.png; do [ -f "$game/$file" ] || fail "$game/$file is missing"; done
for size in 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/vokri.png
  [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "$icon is not $size x $size"
done
diff <(cd "$build/vokri" && find data music -type f ! -name '.*' | sort) <(cd "$game" && find data music -type f | sort) ||
  fail "the installed data/ and music/ differ from the game folder's"
for page in vokri vokri-level; do
  man --warnings -l "/usr/share/man/man6/$page.6.gz" 2>&1 >/dev/null | { ! grep . ; } || fail "the manual page $page.6 has faults"
done
grep -q "X11" /usr/share/doc/vokri/copyright || fail "the copyright file lacks the fonts' licence"

step "A player"
useradd --home-dir "$home" --no-create-home --user-group --shell /bin/sh "$player"
made_player=1
mkdir -m 700 "$home" "$work/run"
chown "$player:" "$home" "$work/run"
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  install -o "$player" -m 600 "$XAUTHORITY" "$home/.Xauthority"
fi

# run_game LOG COMMAND... -- starts the game as the player, in the background.
run_game() {
  local log=$1
  shift
  runuser -u "$player" -- env -i HOME="$home" PATH=/usr/games:/usr/bin:/bin DISPLAY="$DISPLAY" \
    XAUTHORITY="$home/.Xauthority" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    sh -c 'echo $$ > "$0"; exec "$@"' "$game_pid_file" "$@" >"$log" 2>&1 &
  local i
  for i in $(seq 1 100); do [ -s "$game_pid_file" ] && return 0; sleep 0.1; done
  fail "the game did not start"
}
game_window() {
  local i window
  for i in $(seq 1 120); do
    window=$(xdotool search --pid "$(cat "$game_pid_file")" --name VOKRI 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.5
  done
  return 1
}
# press WINDOW KEY -- holds a key long enough for the game's look at the keys once a frame.
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool keydown --window "$1" "$2"
  sleep 0.2
  xdotool keyup --window "$1" "$2"
}
# until_logged WINDOW LOG TEXT -- presses button 1 about once a second (the
# title, its "New Game", the level-start panel) until the log holds TEXT.
until_logged() {
  local i
  for i in $(seq 1 60); do
    grep -qF -- "$3" "$2" && return 0
    kill -0 "$(cat "$game_pid_file")" 2>/dev/null || { cat "$2"; fail "the game ended early"; }
    press "$1" comma
    sleep 0.8
  done
  tail -n 40 "$2"
  fail "no \"$3\" in the game's log"
}
# A map's own line that the level load writes to the debug log.
map_line() { sed -n 2p "$1" | tr -d '\r'; }

step "The level toolkit as a player's command"
runuser -u "$player" -- env -i HOME="$home" PATH=/usr/games:/usr/bin:/bin \
  vokri-level check "$game/data/1.map" >"$work/check.log" 2>&1 ||
  { cat "$work/check.log"; fail "vokri-level check of the installed level 1 failed"; }

step "The installed game, started by the menu entry's command"
command=$(sed -n 's/^Exec=//p' "$desktop")
run_game "$work/game1.log" $command -window -novsync -debug -res 640 400
window=$(game_window) || { cat "$work/game1.log"; fail "no game window"; }
until_logged "$window" "$work/game1.log" "$(map_line "$game/data/1.map")"
press "$window" comma   # the level-start panel
sleep 2
kill -0 "$(cat "$game_pid_file")" || { cat "$work/game1.log"; fail "the game ended in level 1"; }
stop_game
for line in "Init : Executable directory is : exepath = $game" \
            "Init : Configuration file is = $home/.config/vokri/vokri.conf" \
            "Init : Save file is = $home/.local/share/vokri/save.dat"; do
  grep -qxF "$line" "$work/game1.log" || { cat "$work/game1.log"; fail "no \"$line\" in the log"; }
done
[ "$(stat -c '%U %a' "$home/.config/vokri")" = "$player 700" ] || fail "~/.config/vokri is not the player's own"
[ "$(stat -c '%U %a' "$home/.local/share/vokri")" = "$player 700" ] || fail "~/.local/share/vokri is not the player's own"

step "A cleared level saves into ~/.local/share/vokri"
# A copy of the installed game folder, root's like the installed one, whose
# levels are a few steps long: the key beside the start, the door beside it.
mkdir "$work/copy"
cp -a "$game" "$work/copy/vokri"
rm -f "$work/copy/vokri/data/"*.map
for n in 1 2; do printf '#######\r\n#x K k#\r\n#######\r\n' >"$work/copy/vokri/data/$n.map"; done
# The player's settings: a window of 640 x 400 without the command line.
printf '[CONFIG]\r\nfullscreen=off\r\nresolution=640x400\r\nvsync=off\r\n' >"$home/.config/vokri/vokri.conf"
chown "$player:" "$home/.config/vokri/vokri.conf"
run_game "$work/game2.log" "$work/copy/vokri/vokri" -debug
window=$(game_window) || { cat "$work/game2.log"; fail "no game window"; }
until_logged "$window" "$work/game2.log" "$(map_line "$work/copy/vokri/data/1.map")"
save=$home/.local/share/vokri/save.dat
for i in $(seq 1 40); do
  [ -f "$save" ] && break
  kill -0 "$(cat "$game_pid_file")" 2>/dev/null || { cat "$work/game2.log"; fail "the game ended early"; }
  press "$window" comma
  xdotool keydown --window "$window" Right
  sleep 1
  xdotool keyup --window "$window" Right
done
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
stop_game
[ -f "$save" ] || { tail -n 40 "$work/game2.log"; fail "no save after the cleared level"; }
grep -qxF "Init : Loading settings from $home/.config/vokri/vokri.conf" "$work/game2.log" ||
  fail "the player's settings were not read"
[ "$geometry" = "640x400" ] || fail "the window is $geometry, not the 640x400 of the player's settings"
[ "$(stat -c '%U %s' "$save")" = "$player 28" ] || fail "the save is not the player's 28 bytes"
[ "$(od -An -tu4 -N4 "$save" | tr -d ' ')" = "2" ] || fail "the save does not continue at level 2"
[ ! -e "$work/copy/vokri/save.dat" ] || fail "the save went into the game folder"

step "Remove"
dpkg -r vokri >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
installed=0
! dpkg-query -W -f='${Status}' vokri 2>/dev/null | grep -q " installed" || fail "vokri is still installed"
left=$(while read -r path; do if [ -L "$path" ] || [ -f "$path" ]; then echo "$path"; fi; done <"$work/files")
[ -z "$left" ] && [ ! -e "$game" ] || fail "dpkg -r left: $left"
step "The package installs, plays, keeps the player's files in their folders and goes away cleanly."
