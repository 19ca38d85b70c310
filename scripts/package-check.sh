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

step "version"
# The package's version is the one at the top of its changelog; in a git checkout it carries the
# time of the commit built, so it is higher than that of a build of the commit before.
version=$(dpkg-deb -f "$deb" Version)
top=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/quorvel/changelog.gz | gzip -dc | head -n 1 |
  sed -n 's/^quorvel (\([^)]*\)).*/\1/p')
if [ "$version" != "$top" ]; then
  echo "the package's version $version is not the changelog's $top" >&2
  exit 1
fi
if git -C "$HERE" rev-parse --verify -q HEAD~1 >/dev/null; then
  release=${version%%+*}
  stamp() { TZ=UTC git -C "$HERE" log -1 --date=format-local:%Y%m%d%H%M%S --format=%cd "$1"; }
  if [ "$version" != "$release+$(stamp HEAD)" ] || ! dpkg --compare-versions "$version" gt "$release+$(stamp HEAD~1)"; then
    echo "the package's version $version does not follow the commit built" >&2
    exit 1
  fi
fi
echo "$version"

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
