#!/usr/bin/env bash
# Configures and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache, when the machine has it, makes rebuilds of a fresh clone quick.
LANCIATORE=()
if command -v ccache >/dev/null 2>&1; then
  LANCIATORE=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LANCIATORE[@]}" >/dev/null
cmake --build build -j"$(nproc)"
