#!/usr/bin/env bash
# Runs a command on a virtual screen of its own with the openbox window manager, which frames,
# stacks and focuses the program's windows as a desktop does (the offscreen platform of the other
# tests has none of that):
#   scripts/openbox-run.sh 1024x768 build/tests/shell/tst_shell -only tst_WindowStack
# QUORVEL_DISPLAY=:45 takes that display number instead of a free one. Ends with 77 (a skip for
# CTest) when Xvfb, openbox, xprop or xdotool is missing.
set -euo pipefail
SIZE=${1:?screen size, such as 1024x768}
shift
for tool in Xvfb openbox xprop xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "openbox-run: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
WORK=$(mktemp -d)
XVFB_PID=""
WM_PID=""
cleanup() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && wait "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ -n "${QUORVEL_DISPLAY:-}" ]; then
  Xvfb "$QUORVEL_DISPLAY" -screen 0 "${SIZE}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=$QUORVEL_DISPLAY
else
  # Xvfb picks a free display number and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  number=""
  for _ in $(seq 1 300); do
    number=$(tr -dc '0-9' <"$WORK/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "openbox-run: Xvfb gave no display" >&2
    sed -n 1,20p "$WORK/xvfb.log" >&2 || true
    exit 1
  fi
  export DISPLAY=":$number"
fi
# Asks every tenth of a second, ten seconds at most, until the command answers; else says what
# did not come and shows the head of the log it left, and ends.
await_answer() {
  local failure=$1 log=$2
  shift 2
  for _ in $(seq 1 100); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "openbox-run: $failure" >&2
  sed -n 1,20p "$log" >&2 || true
  exit 1
}
# Whether a window manager manages the screen.
wm_manages() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
await_answer "the display $DISPLAY does not answer" "$WORK/xvfb.log" xprop -root
# openbox with its installed configuration (a user's own is left out).
XDG_CONFIG_HOME="$WORK/config" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
await_answer "openbox did not start on $DISPLAY" "$WORK/openbox.log" wm_manages
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
