#!/usr/bin/env bash
# Runs every test program through CTest, headless. A Firebird server on loopback is started for
# the server-mode tests when this machine has one and none is configured already. Two runs on one
# machine share it; a server a test run started is stopped when the last run holding it ends,
# passed, failed or interrupted. A server started by hand stays up.
set -euo pipefail
BUILD=${1:-build}
JOBS=${2:-$(nproc)}
ROOT_DIR=$(pwd)
export QT_QPA_PLATFORM=offscreen
# A test program that aborts ends at once instead of waiting on a debugger printing its stacks.
export QTEST_DISABLE_STACK_DUMP=1
held_server=0
cleanup() {
  # The server stays up while another test run on this machine still holds it.
  if [ "$held_server" = 1 ]; then
    bash "$ROOT_DIR/scripts/fbserver.sh" release $$ || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
if [ -x scripts/fbserver.sh ] && [ -z "${QUORVEL_TEST_SERVER:-}" ]; then
  # Sets QUORVEL_TEST_SERVER (host/port) and QUORVEL_TEST_SERVER_PASSWORD when it could start one.
  eval "$(bash scripts/fbserver.sh start $$)" || true
  [ -n "${QUORVEL_TEST_SERVER:-}" ] && held_server=1
fi
# The print tests make a queue of their own on the CUPS scheduler: it is started when it is
# installed and not running (as root; it stays up, as a print system does). Without it those tests
# say why and skip.
if command -v cupsd >/dev/null 2>&1 && command -v lpstat >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
  if ! LC_ALL=C lpstat -r 2>/dev/null | grep -q 'scheduler is running'; then
    cupsd >/dev/null 2>&1 || true
    for _ in $(seq 1 20); do
      LC_ALL=C lpstat -r 2>/dev/null | grep -q 'scheduler is running' && break
      sleep 0.5
    done
  fi
fi
cd "$BUILD"
# Two test programs a core: each waits part of its time on the database server, gbak and its
# timers, and a core left idle meanwhile makes the whole run longer.
ctest --output-on-failure -j "$((JOBS * 2))" --timeout 1800
