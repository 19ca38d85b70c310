#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with its dependencies, starts
# the installed program headless on a new school, ends it, and removes the package again.
# Fails when any step fails. Run as root or with sudo rights (it installs a package).
#
#   bash scripts/package-check.sh [build-folder]
set -euo pipefail
BUILD=${1:-build}
HERE=$(cd "$(dirname "$0")/.." && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

step() { echo "== package: $*"; }

step "build"
cmake --build "$BUILD" --target package
deb=$(ls -t "$BUILD"/quorvel_*.deb | head -n 1)
[ -f "$deb" ] || { echo "no package was made" >&2; exit 1; }
echo "$deb"

step "lintian"
# Accepted tags, each with its reason, are listed in packaging/lintian-accepted.
tags=$(grep -v '^\s*#' "$HERE/packaging/lintian-accepted" | awk 'NF {print $1}' | paste -sd, -)
lintian --fail-on error,warning --suppress-tags "$tags" --tag-display-limit 0 "$deb"

step "install"
$SUDO apt-get install -y -qq "$(readlink -f "$deb")" >/dev/null
installed=1
remove() {
  if [ "${installed:-0}" = 1 ]; then
    step "remove"
    $SUDO apt-get purge -y -qq quorvel >/dev/null || true
  fi
}
trap remove EXIT

step "start the installed program on a new school"
bash "$HERE/scripts/smoke-installed.sh" /usr/bin/quorvel

remove
installed=0
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q 'install ok installed'; then
  echo "the package is still installed" >&2
  exit 1
fi
step "passed"
