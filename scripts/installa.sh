#!/usr/bin/env bash
# Installs the Debian packages Ristavo needs, only when some are missing.
set -euo pipefail

PACCHETTI=(
  g++ cmake ninja-build
  qt6-base-dev qt6-serialport-dev qt6-charts-dev qt6-svg-dev
  libqt6sql6-sqlite qt6-qpa-plugins
  libqt6sql6-psql postgresql-client
  qt6-translations-l10n
  fonts-dejavu-core
)
# With --pacchetto, also what builds the Debian package: dpkg-shlibdeps names
# the libraries the programs link.
# With --prove, also what the tests need beyond the program: an X server and
# a window manager, so that the gateway window's focus is checked for real;
# the package's tools, and the checker of its menu entry; a PostgreSQL server,
# which the tests start in a folder of their own.
case "${1:-}" in
  --pacchetto) PACCHETTI+=(dpkg-dev) ;;
  --prove) PACCHETTI+=(xvfb openbox dpkg-dev desktop-file-utils postgresql) ;;
  # The build for memory and undefined-behaviour faults: Clang and its
  # sanitizer runtimes.
  --sanitari) PACCHETTI+=(clang-14 libclang-rt-14-dev) ;;
esac

mancanti=()
for p in "${PACCHETTI[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    mancanti+=("$p")
  fi
done

if [ ${#mancanti[@]} -gt 0 ]; then
  echo "Installazione dei pacchetti mancanti: ${mancanti[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${mancanti[@]}" >/dev/null
fi
