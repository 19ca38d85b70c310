#!/usr/bin/env bash
# Starts a private Firebird 3 server on loopback for the server-mode tests and prints the lines
#   export QUORVEL_TEST_SERVER=127.0.0.1/<port>
#   export QUORVEL_TEST_SERVER_PASSWORD=<password>
#   export QUORVEL_TEST_SERVER_STARTED=<1 when this call started it, 0 when it was running>
# for eval. The server runs from its own root folder (configuration, security database with its
# own random SYSDBA password, lock and temporary files), so it neither needs a service manager
# nor collides with the package's server or with the embedded engine of the tests.
# When no server can be started it prints nothing and exits 0: the tests then skip server mode.
#
#   bash scripts/fbserver.sh start [RUN]    start (or reuse) the server, print the export lines
#   bash scripts/fbserver.sh release RUN    RUN no longer needs it: the last run to let go of a
#                                           server a test run started stops it
#   bash scripts/fbserver.sh stop           stop it
#   bash scripts/fbserver.sh status         exit 0 when it is running
#
# RUN is the process id of a test run. Two test runs on one machine share the server: each holds
# it while it runs, and the server stays up until neither does. A server started by hand (start
# without RUN) is never stopped by a test run.
#
# QUORVEL_FBSERVER_PORT (default 3055) and QUORVEL_FBSERVER_ROOT (default a folder under the
# temporary folder, per user) change where it runs.
set -uo pipefail

PORT=${QUORVEL_FBSERVER_PORT:-3055}
ROOT=${QUORVEL_FBSERVER_ROOT:-${TMPDIR:-/tmp}/quorvel-fbserver-$(id -u)-$PORT}
FBBIN=/usr/sbin/firebird
ISQL=$(command -v isql-fb || command -v isql || true)
FBLIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$FBLIB" ] || FBLIB=$(dirname "$(ls -d /usr/lib/*/firebird/3.0/plugins 2>/dev/null | head -n1)" 2>/dev/null || echo /nonexistent)

log() { echo "fbserver: $*" >&2; }

# Start, hold and release one after another, also between two runs started at once.
LOCKFILE="$ROOT.lock"
with_lock() {
  exec 9>>"$LOCKFILE" || return 1
  flock 9
}

# The runs holding the server: one file a run, named by its process id. A run that ended without
# letting go (killed) holds nothing.
hold() {
  [ -n "${1:-}" ] || return 0
  mkdir -p "$ROOT/holders" && : >"$ROOT/holders/$1"
}
live_holders() {
  local f n=0
  for f in "$ROOT"/holders/*; do
    [ -e "$f" ] || continue
    if kill -0 "$(basename "$f")" 2>/dev/null; then n=$((n + 1)); else rm -f "$f"; fi
  done
  echo "$n"
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

server_running() {
  [ -f "$ROOT/server.pid" ] || return 1
  local pid
  pid=$(cat "$ROOT/server.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

print_exports() {
  printf 'export QUORVEL_TEST_SERVER=%s\n' "127.0.0.1/$PORT"
  printf 'export QUORVEL_TEST_SERVER_PASSWORD=%s\n' "$(cat "$ROOT/sysdba.password")"
  # 1 when this call started the server, 0 when it found one running: a caller stops only the
  # server it started.
  printf 'export QUORVEL_TEST_SERVER_STARTED=%s\n' "${1:-0}"
}

fb_env() {
  export FIREBIRD="$ROOT" FIREBIRD_LOCK="$ROOT/lock" FIREBIRD_TMP="$ROOT/tmp"
  unset ISC_USER ISC_PASSWORD
}

write_config() {
  mkdir -p "$ROOT/lock" "$ROOT/tmp"
  chmod 700 "$ROOT"
  cat >"$ROOT/firebird.conf" <<CONF
RemoteServicePort = $PORT
RemoteBindAddress = 127.0.0.1
IpcName = QuorvelFb$PORT
ServerMode = Super
SecurityDatabase = $ROOT/security3.fdb
AuthServer = Srp
AuthClient = Srp, Legacy_Auth
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
DatabaseAccess = Full
CONF
  cat >"$ROOT/databases.conf" <<CONF
security.db = $ROOT/security3.fdb
CONF
  for f in plugins.conf firebird.msg; do
    [ -e "$FBLIB/$f" ] && ln -sf "$(readlink -f "$FBLIB/$f")" "$ROOT/$f"
  done
  for d in plugins intl UDF lib; do
    [ -d "$FBLIB/$d" ] && ln -sfn "$FBLIB/$d" "$ROOT/$d"
  done
}

# A fresh security database holding SYSDBA with a random password, made with the embedded engine.
init_security() {
  local pw
  # 24 characters: longer than the 16 a workstation once kept, so the tests meet a long one.
  pw=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' | head -c 24)
  rm -f "$ROOT/security3.fdb"
  (
    fb_env
    printf "CREATE DATABASE '%s' USER 'SYSDBA';\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nEXIT;\n" \
      "$ROOT/security3.fdb" "$pw" | "$ISQL" -q -user SYSDBA >"$ROOT/init.log" 2>&1
  ) </dev/null || return 1
  [ -f "$ROOT/security3.fdb" ] || return 1
  (umask 077 && printf '%s' "$pw" >"$ROOT/sysdba.password")
}

start() {
  local run=${1:-}
  if server_running && [ -f "$ROOT/sysdba.password" ] && port_open; then
    hold "$run"
    print_exports
    return 0
  fi
  if [ ! -x "$FBBIN" ] || [ -z "$ISQL" ] || [ ! -d "$FBLIB/plugins" ]; then
    log "Firebird server not installed; server-mode tests will skip"
    return 0
  fi
  if port_open; then
    log "port $PORT is taken by another program; server-mode tests will skip"
    return 0
  fi
  mkdir -p "$ROOT" || return 0
  write_config
  if ! init_security; then
    log "could not initialise the security database (see $ROOT/init.log)"
    return 0
  fi
  (
    fb_env
    cd "$ROOT" || exit 1
    # setsid: the server outlives this script and the test run's shell.
    # 9>&-: the server must not keep the start's lock.
    setsid "$FBBIN" </dev/null >"$ROOT/server.log" 2>&1 9>&- &
    echo $! >"$ROOT/server.pid"
  )
  for _ in $(seq 1 100); do
    if port_open; then
      if [ -n "$run" ]; then
        hold "$run"
        : >"$ROOT/started-by-a-test-run"
      fi
      print_exports 1
      return 0
    fi
    server_running || break
    sleep 0.1
  done
  log "the server did not start (see $ROOT/server.log); server-mode tests will skip"
  stop >/dev/null 2>&1
  return 0
}

stop() {
  if server_running; then
    local pid
    pid=$(cat "$ROOT/server.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$ROOT/server.pid" "$ROOT/started-by-a-test-run"
  return 0
}

release() {
  [ -n "${1:-}" ] && rm -f "$ROOT/holders/$1"
  if [ -f "$ROOT/started-by-a-test-run" ] && [ "$(live_holders)" = 0 ]; then stop; fi
  return 0
}

case "${1:-start}" in
  start) with_lock; start "${2:-}" ;;
  release) with_lock; release "${2:-}" ;;
  stop) with_lock; stop ;;
  status) server_running && port_open ;;
  *) echo "usage: $0 start [RUN]|release RUN|stop|status" >&2; exit 2 ;;
esac
exit_code=$?
[ "${1:-start}" = status ] && exit $exit_code
exit 0
