#!/usr/bin/env bash
# Runs every test program through CTest, headless. A Firebird server on loopback is started for
# the server-mode tests when this machine has one and none is configured already.
set -euo pipefail
BUILD=${1:-build}
JOBS=${2:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
if [ -x scripts/fbserver.sh ] && [ -z "${QUORVEL_TEST_SERVER:-}" ]; then
  # Sets QUORVEL_TEST_SERVER (host/port) and QUORVEL_TEST_SERVER_PASSWORD when it could start one.
  eval "$(bash scripts/fbserver.sh start)" || true
fi
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 900
