#!/bin/sh
# Runs one share of the test functions of a Qt Test executable: those whose
# place in its list, counted from 0, leaves remainder K when divided by N.
# A slow executable so runs as N tests side by side, and a new function is
# never left out. Names after N limit the list to those functions.
set -eu
eseguibile=$1
k=$2
n=$3
shift 3
funzioni=$("$eseguibile" -functions 2>/dev/null | sed -n 's/()$//p')
if [ $# -gt 0 ]; then
  scelte=$(printf '%s\n' "$@")
  funzioni=$(printf '%s\n' "$funzioni" | grep -Fx "$scelte" || true)
fi
funzioni=$(printf '%s\n' "$funzioni" | awk -v k="$k" -v n="$n" 'NF && (NR - 1) % n == k')
[ -n "$funzioni" ] || exit 0
# shellcheck disable=SC2086
exec "$eseguibile" $funzioni
