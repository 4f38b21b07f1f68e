#!/usr/bin/env bash
# Builds the programs and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitari/ and runs the suite there:
# a read past an array, a use after free or an overflow fails the test that
# reached it, with the report in its output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/installa.sh --sanitari
LANCIATORE=()
if command -v ccache >/dev/null 2>&1; then
  LANCIATORE=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Clang without optimisation and with line tables only: it builds the
# instrumented tree in a fraction of GCC's time and still names the function
# and line of a fault.
cmake -S . -B build-sanitari -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRISTAVO_SANITARI=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
  "${LANCIATORE[@]}" >/dev/null
cmake --build build-sanitari -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Leaks are not looked for: Qt keeps some memory until the process ends on
# purpose. Every other report ends the process with an error.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The package is checked by the plain build; it has nothing to find here.
ctest --test-dir build-sanitari --output-on-failure -j"$(( $(nproc) * 3 ))" -E '^pacchetto_deb$'
