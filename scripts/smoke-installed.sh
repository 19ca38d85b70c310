#!/usr/bin/env bash
# Starts an installed (or built) Quorvel headless on a new school, logs in as the first
# supervisor, sets the new password it asks for, waits for the main window, and ends the program
# as a user does (closing the main window and confirming). Fails when the school's database was
# not made, a step's window does not appear, or the program does not end by itself.
#
#   bash scripts/smoke-installed.sh [program]      (default /usr/bin/quorvel)
set -euo pipefail
PROGRAM=${1:-/usr/bin/quorvel}
WORK=$(mktemp -d)
# Only the processes this script started (a "kill 0" would end its whole process group).
trap 'if [ -n "${APP_PID:-}" ]; then kill "$APP_PID" 2>/dev/null || true; fi
      if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
      rm -rf "$WORK"' EXIT

export QUORVEL_CONFIG_DIR=$WORK/config
SCHOOL=$WORK/school
mkdir -p "$QUORVEL_CONFIG_DIR" "$SCHOOL"
# A school listed and waiting to be created, opened at start without the list of schools.
cat >"$QUORVEL_CONFIG_DIR/quorvel.ini" <<INI
[Company%20List]
Smoke="$SCHOOL;$SCHOOL/smoke.fdb"

[New%20Company%20List]
Smoke=true

[Default]
CompanyName=Smoke
ShowStartup=false
INI
chmod 600 "$QUORVEL_CONFIG_DIR/quorvel.ini"
# The folder the program proposes for schools (asked at the first start otherwise).
printf '[Default]\nDefaultDrive=%s\n' "$WORK" >"$QUORVEL_CONFIG_DIR/registry.ini"

# A display of its own: Xvfb picks a free display number and writes it once it accepts clients.
# The program starts only on a display that answers.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
DISPLAY_NO=""
for _ in $(seq 1 300); do
  DISPLAY_NO=$(tr -dc '0-9' <"$WORK/display" 2>/dev/null || true)
  [ -n "$DISPLAY_NO" ] && break
  kill -0 "$XVFB_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$DISPLAY_NO" ]; then
  if kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "smoke: Xvfb gave no display within 30 s" >&2
  else
    echo "smoke: Xvfb ended without giving a display" >&2
  fi
  sed -n 1,20p "$WORK/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY=":$DISPLAY_NO"
answered=0
for _ in $(seq 1 100); do
  if xdotool getdisplaygeometry >/dev/null 2>&1; then answered=1; break; fi
  sleep 0.1
done
if [ "$answered" != 1 ]; then
  echo "smoke: the display $DISPLAY does not answer" >&2
  sed -n 1,20p "$WORK/xvfb.log" >&2 || true
  exit 1
fi
echo "smoke: display $DISPLAY answers"
unset QT_QPA_PLATFORM

"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!

fail() {
  echo "smoke: $*" >&2
  import -window root "$WORK/../quorvel-smoke.png" 2>/dev/null || true
  sed -n 1,40p "$WORK/program.log" >&2 || true
  exit 1
}
# Waits for a visible window whose title matches, and gives it the keyboard.
window() {
  local id=""
  for _ in $(seq 1 900); do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || fail "no window \"$1\" appeared"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.3
  echo "$id"
}

if [ "$(id -u)" = 0 ]; then
  # Run as root, the program first says it keeps the engine's locks in a folder of its own.
  echo "smoke: the warning of a program run as root"
  window '^Quorvel$' >/dev/null
  grep -q "runs as the system administrator" "$WORK/program.log" || fail "the program run as root did not say why"
  xdotool key Return
fi
echo "smoke: the login"
window '^Login$' >/dev/null
[ -f "$SCHOOL/smoke.fdb" ] || fail "the new school's database was not made"
xdotool type --delay 30 'MANAGER'
xdotool key Tab
xdotool type --delay 30 'QUILTED'
xdotool key Return

echo "smoke: the new password the first login asks for"
window '^Change Password$' >/dev/null
NEWPW='Smoke-Check-2026'
xdotool type --delay 30 "$NEWPW"
xdotool key Tab
xdotool type --delay 30 "$NEWPW"
xdotool key Return

echo "smoke: the main window"
MAIN=$(window 'Quorvel')
sleep 1
echo "smoke: ending the program (File > Exit)"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  # A question before the school is closed is answered with its default button.
  if xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
       [ "$(xdotool getwindowname "$w" 2>/dev/null)" != "$(xdotool getwindowname "$MAIN" 2>/dev/null)" ] && echo "$w"
     done | head -n 1 | grep -q .; then
    xdotool key Return 2>/dev/null || true
  fi
  sleep 0.2
done
if kill -0 "$APP_PID" 2>/dev/null; then fail "the program did not end"; fi
wait "$APP_PID" || fail "the program ended with status $?"
echo "smoke: passed"
