#!/usr/bin/env bash
# Follows docs/server.md step by step on the loopback Firebird server of scripts/fbserver.sh, and
# fails when one of its steps no longer works as written.
#
#   bash scripts/server-doc.sh <build folder>
#
# The page's commands are taken from the page itself and run as written, with its places moved
# into a scratch folder (/srv/quorvel, /mnt/quorvel, /etc/firebird/3.0, /tmp, the server
# "localhost" and "admin@server" the loopback server and this machine, the group "quorvel" the
# user's own). What needs root on a real server (the package, the service, the firewall, the
# accounts, chown to the server's account) is printed and left out. What a person does in the
# program (the backup from its menu, New School, the password typed when asked, the question
# answered) is done in the program's own windows by the test program's tst_ServerDoc, with the
# names and example values the page gives.
#
# Run as root, section 2 is followed by two system users made for the run (in a group of the run's
# own standing for "quorvel", removed at the end): the page's groupadd and usermod lines are run for
# them, the engine's lock folder is made by the package's own tmpfiles rule (moved into the scratch
# folder) as at a boot, and the two users work in turn on the school kept without a server, each
# as the first after a boot.
# Exit 77 (skipped) when no Firebird server can be started.
set -euo pipefail
ROOT_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: $0 <build folder>}" && pwd)
DOC=$ROOT_DIR/docs/server.md
TST=$BUILD/tests/shell/tst_shell
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

if [ -z "${QUORVEL_TEST_SERVER:-}" ]; then
  eval "$(bash "$ROOT_DIR/scripts/fbserver.sh" start)" || true
fi
if [ -z "${QUORVEL_TEST_SERVER:-}" ]; then
  echo "server-doc: no Firebird server on loopback; skipped"
  exit 77
fi
HOST=${QUORVEL_TEST_SERVER%/*}
PORT=${QUORVEL_TEST_SERVER#*/}
W=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-server-doc.XXXXXX")
export QUORVEL_SERVER_DOC=$W
DB_TO_DROP=
# The school's group and its two system users (root only).
GROUP= CLERKS=()
if [ "$(id -u)" = 0 ] && command -v useradd >/dev/null && command -v runuser >/dev/null; then
  GROUP=qvdoc$$
  CLERKS=("${GROUP}a" "${GROUP}b")
fi
cleanup() {
  for u in "${CLERKS[@]}"; do userdel "$u" >/dev/null 2>&1 || true; done
  if [ -n "$GROUP" ]; then groupdel "$GROUP" >/dev/null 2>&1 || true; fi
  if [ -n "$DB_TO_DROP" ]; then
    # The restored database lives in the server; it goes with the scratch folder.
    printf "DROP DATABASE;\n" | ISC_USER=SYSDBA ISC_PASSWORD=$QUORVEL_TEST_SERVER_PASSWORD \
      isql-fb -q "$HOST/$PORT:$DB_TO_DROP" >/dev/null 2>&1 || true
  fi
  rm -rf "$W"
}
trap cleanup EXIT

fail() { echo "server-doc: FAILED: $*" >&2; exit 1; }
step() { echo; echo "== $*"; }

# The n-th fenced block (1-based) of the section whose heading starts "## <number>.".
block() {
  awk -v sec="## $1." -v n="$2" '
    /^## / { insec = (index($0, sec) == 1); next }
    insec && /^```/ { if (inblk) { inblk = 0; if (k == n) exit } else { k++; inblk = 1 } next }
    insec && inblk && k == n { print }' "$DOC"
}
# A word of the page between two texts (the first match), e.g. a menu path in bold.
between() { grep -o "$1[^*|\`]*$2" "$DOC" | head -n1; }

ARCHIVE_EXAMPLE=sktamandesa2612151530
place() {
  sed -e "s#/srv/quorvel#@W@/srv/quorvel#g" -e "s#/mnt/quorvel#@W@/mnt/quorvel#g" \
      -e "s#/etc/firebird/3.0/#@W@/etc/#g" -e "s#/tmp/#@W@/tmp/#g" -e "s#cd /tmp #cd @W@/tmp #g" \
      -e "s#localhost:#$HOST/$PORT:#g" -e "s#${BIND:-@NONE@}:#$HOST/$PORT:#g" -e "s#admin@server:##g" \
      -e "s#chgrp quorvel #chgrp ${GROUP:-$(id -gn)} #g" -e "s#chgrp -h quorvel #chgrp -h ${GROUP:-$(id -gn)} #g" -e "s#groupadd -f quorvel#groupadd -f $GROUP#g" -e "s#$ARCHIVE_EXAMPLE#${ARCHIVE_STEM:-$ARCHIVE_EXAMPLE}#g" \
      -e "s#@W@#$W#g"
}
# Runs a block's command lines one by one (in folder $2 when given); those that need root on a
# real server are shown and left out.
run() {
  local text=$1 dir=${2:-$W}
  [ -n "$text" ] || fail "the page has no such block"
  while IFS= read -r line; do
    case "$line" in
      "" | \#*) continue ;;
      groupadd\ * | usermod\ *)
        if [ -z "$GROUP" ]; then echo "   (root, on the real server) $line"; continue; fi
        if [[ $line == usermod\ * ]]; then
          for u in "${CLERKS[@]}"; do
            echo "   \$ usermod -a -G $GROUP $u"
            usermod -a -G "$GROUP" "$u" || fail "the page's command failed: $line"
          done
          continue
        fi ;;
      apt-get\ * | systemctl\ * | nft\ * | *"nft list"* | chown\ firebird*)
        echo "   (root, on the real server) $line"; continue ;;
      scp\ *) line=${line/scp /cp } ;;
    esac
    line=$(printf '%s\n' "$line" | place)
    echo "   \$ $line"
    (cd "$dir" && bash -euo pipefail -c "$line") || fail "the page's command failed: $line"
  done <<<"$text"
}
program() {
  echo "   (in the program) $1"
  shift
  "$TST" -only tst_ServerDoc "$@" || fail "the program's step failed"
}

mkdir -p "$W/etc" "$W/tmp"
# The server's account as Debian keeps it.
(umask 077 && printf '# Password for firebird SYSDBA user\nISC_USER=sysdba\nISC_PASSWORD=%s\n' \
  "$QUORVEL_TEST_SERVER_PASSWORD" >"$W/etc/SYSDBA.password")

step "1. Install the Firebird server"
run "$(block 1 1)"
grep -q '^RemoteBindAddress = ' <<<"$(block 1 2)" || fail "step 1 sets no RemoteBindAddress"
# The server answers only at that address from then on: the page's server commands name it, never
# "localhost", and its firewall leaves the machine's own connections (loopback) alone.
BIND=$(sed -n 's/^RemoteBindAddress = *//p' <<<"$(block 1 2)" | head -n1)
block 3 2 | grep -q 'localhost:' && fail "step 3 reaches the server as localhost, which step 1's RemoteBindAddress shuts"
block 3 2 | grep -q "$BIND:" || fail "step 3's gbak does not name the server by the address step 1 binds it to"
RULES=$(block 1 5)
LOOP=$(grep -n 'iif lo accept' <<<"$RULES" | head -n1 | cut -d: -f1)
DROP=$(grep -n 'dport 3050 drop' <<<"$RULES" | head -n1 | cut -d: -f1)
[ -n "$LOOP" ] && [ -n "$DROP" ] && [ "$LOOP" -lt "$DROP" ] ||
  fail "step 1's firewall drops this machine's own connections to port 3050 (no loopback accept before the drop)"
run "$(block 1 3)"
run "$(block 1 4)"
[ -d "$W/srv/quorvel/db" ] || fail "step 1 made no database folder"
run "$(block 1 5)"
grep -q 'systemctl enable nftables' <<<"$(block 1 6)" || fail "step 1 does not keep the firewall rules"
run "$(block 1 6)"

step "2. The shared data folder and the school's group"
for u in "${CLERKS[@]}"; do
  # Each with a group of his own, as Debian makes users.
  useradd -M -U -d "$W/home-$u" -s /usr/sbin/nologin "$u" || fail "no system user $u"
done
run "$(block 2 1)"
[ -d "$W/srv/quorvel/schools" ] || fail "step 2 made no shared folder"
# The workstations mount the shared folder at /mnt/quorvel.
mkdir -p "$W/mnt"
ln -s "$W/srv/quorvel/schools" "$W/mnt/quorvel"
if [ -n "$GROUP" ]; then
  grep -q '^groupadd -f quorvel$' <<<"$(block 2 1)" || fail "step 2 does not make the group as the package does"
  ENGINE=$W/tmp/quorvel-firebird
  RULE=$ROOT_DIR/packaging/quorvel.tmpfiles
  [ -f "$RULE" ] || fail "the package has no tmpfiles rule for the engine's lock folder"
  grep -q "/tmp/quorvel-firebird" "$DOC" && grep -q "tmpfiles.d/quorvel.conf" "$DOC" ||
    fail "step 2 does not say how the engine's lock folder is made"
  sed -e "s#/tmp/quorvel-firebird#$ENGINE#" -e "s# quorvel # $GROUP #" "$RULE" >"$W/quorvel.conf"
  chmod 711 "$W" "$W/tmp"
  # The machine starts: /tmp emptied, the package's rule run.
  boot() {
    rm -rf "$ENGINE"
    if command -v systemd-tmpfiles >/dev/null; then
      systemd-tmpfiles --create "$W/quorvel.conf" || fail "the package's tmpfiles rule failed"
    else
      read -r _ path mode owner group _ < <(grep '^d ' "$W/quorvel.conf")
      install -d -m "$mode" -o "$owner" -g "$group" "$path"
    fi
    echo "   (boot) $(stat -c '%A %U:%G %n' "$ENGINE")"
  }
  as_clerk() {
    local u=$1 expect=$2
    mkdir -p "$W/ws-$u" "$W/home-$u" "$W/tmp-$u"
    chown "$u" "$W/ws-$u" "$W/home-$u" "$W/tmp-$u"
    echo "   (in the program, as the system user $u) the school kept without a server"
    runuser -u "$u" -- env HOME="$W/home-$u" TMPDIR="$W/tmp-$u" QT_QPA_PLATFORM=offscreen QUORVEL_SERVER_DOC="$W" \
      QUORVEL_ENGINE_LOCK="$ENGINE" FIREBIRD_LOCK="$ENGINE" QUORVEL_DOC_WORKSTATION="$u" \
      QUORVEL_DOC_SCHOOL="SK Taman Desa" QUORVEL_DOC_DATAPATH="$W/mnt/quorvel/SKTamanDesa" \
      QUORVEL_DOC_DATABASE="$W/mnt/quorvel/SKTamanDesa/sktamandesa.fdb" QUORVEL_DOC_EXPECT="$expect" \
      "$CLERK_TST" -only tst_ServerDoc shared || fail "the system user $u could not work on the school"
  }
  # The users run the test program where they can reach it (a build folder in root's home they cannot).
  CLERK_TST=$TST
  if ! runuser -u "${CLERKS[0]}" -- test -x "$TST"; then
    CLERK_TST=$W/tst_shell
    cp "$TST" "$CLERK_TST" && chmod 755 "$CLERK_TST"
  fi
  boot
  as_clerk "${CLERKS[0]}" "${CLERKS[0]}"
  run "$(block 2 2)"
  boot
  as_clerk "${CLERKS[1]}" "${CLERKS[0]}"
  as_clerk "${CLERKS[0]}" "${CLERKS[0]}"
  [ "$(stat -c %G "$ENGINE/fb_init" 2>/dev/null)" = "$GROUP" ] || fail "the engine's files are not the group's"
  # An earlier version run as root left the engine's files to the firebird account: the page's
  # mend gives them back to the group, and the clerk works through the shared folder again.
  if id firebird >/dev/null 2>&1; then
    chown firebird:firebird "$ENGINE"/fb_* && chmod 0660 "$ENGINE"/fb_*
    grep -q "find /tmp/quorvel-firebird -maxdepth 1 -type f -name 'fb_\*' -exec chgrp -h quorvel" <<<"$(block 2 3)" ||
      fail "step 2 does not say how the engine's files are given back to the group"
    run "$(block 2 3)"
    [ "$(stat -c %G "$ENGINE/fb_init")" = "$GROUP" ] || fail "the page's mend did not give the engine's files to the group"
    as_clerk "${CLERKS[0]}" "${CLERKS[0]}"
  fi
else
  echo "   (root, on a real workstation) two system users of the group on the school kept without a server: left out"
fi

step "3. Move the school's database onto the server"
MENU_BACKUP=$(between 'Tools > ' '\.\.\.' )
[ -n "$MENU_BACKUP" ] || fail "step 3 names no backup menu item"
export QUORVEL_DOC_MENU_BACKUP=$MENU_BACKUP
export QUORVEL_DOC_SCHOOL="SK Taman Desa"
grep -q "\`$QUORVEL_DOC_SCHOOL\`" "$DOC" || fail "the page's example school is not $QUORVEL_DOC_SCHOOL"
export QUORVEL_DOC_DBFILE=sktamandesa.fdb
program "$MENU_BACKUP on the workstation that kept the school" backup
ARCHIVE=$(cat "$W/archive")
[ -f "$ARCHIVE" ] || fail "no backup archive"
ARCHIVE_STEM=$(basename "$ARCHIVE" .ZIP)
echo "   the archive: $ARCHIVE"
run "$(block 3 1)" "$(dirname "$ARCHIVE")"
[ "$(stat -c %a "$ARCHIVE")" = 640 ] || fail "the archive is not shared with the group as step 3 says"
block 3 2 | grep -q -- '-password' && fail "the gbak example puts the password on the command line"
DB_TO_DROP=$W/srv/quorvel/db/sktamandesa.fdb
run "$(block 3 2)" "$(dirname "$ARCHIVE")"
[ -f "$DB_TO_DROP" ] || fail "gbak restored no database"

step "4. Name the school on each workstation"
FIELDS=$(awk '/^## 4\./ { s = 1 } s && /^\| [A-Z]/ && !/^\| field/ { sub(/^\| /, ""); sub(/ \|.*/, ""); print }' "$DOC" | paste -sd'|')
echo "   the fields of the table: $FIELDS"
export QUORVEL_DOC_FIELDS=$FIELDS
export QUORVEL_DOC_SERVER=$HOST QUORVEL_DOC_PORT=$PORT
export QUORVEL_DOC_DATAPATH=$W/mnt/quorvel/SKTamanDesa
export QUORVEL_DOC_DATABASE=$DB_TO_DROP
QUORVEL_DOC_WORKSTATION=A QUORVEL_DOC_SAVE="Address2=Taman Desa" QUORVEL_DOC_EXPECT="Address1=Jalan Satu" \
  program "workstation A: New School on the restored database, log in, save" join
QUORVEL_DOC_WORKSTATION=B QUORVEL_DOC_SAVE="Address3=Kuala Lumpur" QUORVEL_DOC_EXPECT="Address1=Jalan Satu,Address2=Taman Desa" \
  program "workstation B: the same, and A's save is there" join

echo
echo "server-doc: docs/server.md followed to the end"
