#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs to build, run and test, when they are missing.
# Safe to run again: it installs only what dpkg does not already report as installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git lld
  # Qt 6: widgets, SQL with the Firebird driver, print support, charts
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev libgl-dev
  # Firebird 3: the embedded engine, the client library and headers, gbak, the server for several workstations
  firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev libfbclient2
  # workbooks and archives
  libxlsxwriter-dev libzip-dev zlib1g-dev
  # password hashing (PBKDF2 through libcrypto)
  libssl-dev
  # headless runs, fonts for rendering, raw printing
  xvfb xauth fonts-dejavu-core cups-client
  # a window manager for the window tests: stacking, frames and focus as a desktop has them;
  # xprop reads the stacking it keeps, xdotool clicks as a clerk does
  openbox x11-utils xdotool
  # the print system's answer to a job (libcups), and its scheduler for the print tests' own queue
  libcups2-dev cups-daemon
  # the scripts of the school's languages beyond Latin (Malay): Chinese and Tamil
  fonts-wqy-microhei fonts-lohit-taml
  # reading back rendered PDFs in the report tests
  poppler-utils
  # opening report files in the office suite that receives them (the report tests, headless),
  # with the font of Calibri's metrics that workbooks are measured in
  libreoffice-writer-nogui libreoffice-calc-nogui fonts-crosextra-carlito
  # the portal upload script host
  nodejs
  # the HEM student import: ODBC through unixODBC and Qt's ODBC driver; the tests' SQLite driver
  unixodbc libqt6sql6-odbc libsqliteodbc
  # the Debian package: its dependencies (dpkg-shlibdeps), its check, and the installed
  # program's start on a new school under a virtual display
  dpkg-dev lintian qt6-qpa-plugins xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Any node on PATH serves as the script host (a distribution or vendor build alike).
if command -v node >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs/}")
fi
cleaned=()
for p in "${missing[@]}"; do [ -n "$p" ] && cleaned+=("$p"); done
missing=("${cleaned[@]+"${cleaned[@]}"}")

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The server package's maintainer scripts try to start a service; in a container that may fail
# harmlessly, so policy-rc.d keeps them from starting anything.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
