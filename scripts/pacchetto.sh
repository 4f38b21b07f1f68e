#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian packages in
# build/pacchetti/ (or the folder given): ristavo_VERSIONE_ARCH.deb, both
# programs with the menu entry, and ristavo-modemsim_VERSIONE_ARCH.deb, the
# GSM phone simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/installa.sh --pacchetto
scripts/compila.sh
destinazione=${1:-build/pacchetti}
mkdir -p "$destinazione"
destinazione=$(cd "$destinazione" && pwd)
rm -f "$destinazione"/*.deb
cpack --config build/CPackConfig.cmake -B "$destinazione" >"$destinazione/cpack.log" 2>&1 || {
  cat "$destinazione/cpack.log" >&2
  exit 1
}
echo "Pacchetti pronti:"
ls -1 "$destinazione"/*.deb
echo "Per installarli: sudo apt install $destinazione/ristavo_*.deb"
