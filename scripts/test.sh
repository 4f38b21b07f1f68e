#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/installa.sh --prove
scripts/compila.sh
export QT_QPA_PLATFORM=offscreen
# The slow tests mostly wait on a simulated terminal, not on the processor:
# more of them at once than there are cores.
ctest --test-dir build --output-on-failure -j"$(( $(nproc) * 3 ))"
