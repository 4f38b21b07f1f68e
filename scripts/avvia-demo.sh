#!/bin/sh
# Starts the booking manager in dati/ at the top of the repository. Without a
# phone attached (or with RISTAVO_DEMO=1) a simulated GSM phone takes its
# place and is stopped when ristavo ends.
set -eu
radice=$(cd "$(dirname "$0")/.." && pwd)
bin="$radice/build/bin"
dati="$radice/dati"

if [ ! -x "$bin/ristavo" ] || [ ! -x "$bin/telvara" ]; then
    echo "Programmi non compilati: eseguire prima" >&2
    echo "  cmake -S . -B build -G Ninja && cmake --build build -j2" >&2
    exit 1
fi
mkdir -p "$dati"

telefono_collegato() {
    for p in /dev/ttyUSB* /dev/ttyACM*; do
        [ -e "$p" ] && return 0
    done
    return 1
}

sim_pid=""
ferma_simulatore() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap ferma_simulatore EXIT INT TERM

if [ "${RISTAVO_DEMO:-0}" = "1" ] || ! telefono_collegato; then
    if [ ! -x "$bin/modemsim" ]; then
        echo "Simulatore non compilato: cmake --build build -j2 --target modemsim" >&2
        exit 1
    fi
    mkdir -p "$dati/modem"
    "$bin/modemsim" --dir "$dati/modem" --link "$dati/modem/tty" >"$dati/modem/modemsim.out" 2>&1 &
    sim_pid=$!
    i=0
    while [ ! -e "$dati/modem/tty" ]; do
        i=$((i + 1))
        if [ "$i" -gt 100 ] || ! kill -0 "$sim_pid" 2>/dev/null; then
            echo "Il simulatore del telefono non è partito: vedere $dati/modem/modemsim.out" >&2
            exit 1
        fi
        sleep 0.1
    done
    TELVARA_PORT="$dati/modem/tty"
    export TELVARA_PORT
    echo "Telefono simulato su $TELVARA_PORT"
fi

cd "$dati"
"$bin/ristavo"
