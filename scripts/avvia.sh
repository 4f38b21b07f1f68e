#!/usr/bin/env bash
# Installs what is missing, builds, and starts the booking manager in dati/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/installa.sh
scripts/compila.sh
if [ -x scripts/avvia-demo.sh ]; then
  exec scripts/avvia-demo.sh
fi
mkdir -p dati
cd dati
exec ../build/bin/ristavo
