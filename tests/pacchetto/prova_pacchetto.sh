#!/usr/bin/env bash
# Builds the Debian packages from the build folder given and checks what they
# hold: the files, the declared dependencies, the menu entry, the icon's
# sizes, the note at install time, and that the packaged program starts.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

errori=0
errore() { echo "ERRORE: $*" >&2; errori=$((errori + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/deb" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    echo "ERRORE: cpack non ha costruito i pacchetti" >&2
    exit 1
fi
deb=$(ls "$tmp"/deb/ristavo_*.deb)
sim=$(ls "$tmp"/deb/ristavo-modemsim_*.deb)
echo "Pacchetti: $(basename "$deb") $(basename "$sim")"

campo() { dpkg-deb --field "$1" "$2"; }
file_di() { dpkg-deb --contents "$1" | awk '{ print $6 }'; }
contiene() { # package, path
    file_di "$1" | grep -qxF "$2" || errore "$(basename "$1") non contiene $2"
}
non_contiene() {
    if file_di "$1" | grep -qxF "$2"; then errore "$(basename "$1") non deve contenere $2"; fi
}
dipende() { # package, Debian package name
    campo "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$2" \
        || errore "$(basename "$1"): manca la dipendenza $2 (Depends: $(campo "$1" Depends))"
}

# The control fields.
[ "$(campo "$deb" Package)" = ristavo ] || errore "nome del pacchetto: $(campo "$deb" Package)"
[ "$(campo "$sim" Package)" = ristavo-modemsim ] || errore "nome del simulatore: $(campo "$sim" Package)"
[ "$(campo "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || errore "architettura: $(campo "$deb" Architecture)"
[ -n "$(campo "$deb" Version)" ] || errore "nessuna versione"
[ "$(campo "$deb" Version)" = "$(campo "$sim" Version)" ] || errore "versioni diverse tra i due pacchetti"

# Both programs, the menu entry and the icon; the simulator apart.
for f in ./usr/bin/ristavo ./usr/bin/telvara ./usr/bin/ristavo-sposta ./usr/share/applications/ristavo.desktop \
         ./usr/share/icons/hicolor/scalable/apps/ristavo.svg; do
    contiene "$deb" "$f"
done
lati="16 22 24 32 48 64 128 256"
for l in $lati; do
    contiene "$deb" "./usr/share/icons/hicolor/${l}x${l}/apps/ristavo.png"
done
non_contiene "$deb" ./usr/bin/modemsim
contiene "$sim" ./usr/bin/modemsim
non_contiene "$sim" ./usr/bin/ristavo
if dpkg-deb --contents "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then
    errore "file non di root/root in $(basename "$deb")"
fi

# The libraries by Debian's names, and the plugins the linker cannot see.
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6serialport6 \
         libqt6charts6 libqt6printsupport6 libqt6svg6 libqt6sql6-sqlite qt6-translations-l10n; do
    dipende "$deb" "$p"
done
dipende "$sim" libqt6core6
if campo "$sim" Depends | grep -q libqt6widgets6; then
    errore "il simulatore non usa finestre, ma dipende da libqt6widgets6"
fi

dpkg-deb -x "$deb" "$tmp/radice"
dpkg-deb -e "$deb" "$tmp/controllo"

# The menu entry: valid, and starting the program on the user's data folder.
voce="$tmp/radice/usr/share/applications/ristavo.desktop"
if ! desktop-file-validate "$voce"; then
    errore "ristavo.desktop non è valido"
fi
grep -qx 'Exec=ristavo --cartella-utente' "$voce" || errore "Exec della voce del menu: $(grep '^Exec=' "$voce")"
grep -qx 'Icon=ristavo' "$voce" || errore "Icon della voce del menu: $(grep '^Icon=' "$voce")"
grep -qx 'Name=Ristavo' "$voce" || errore "Name della voce del menu: $(grep '^Name=' "$voce")"

# Each PNG is of the size its folder names (width and height in the header).
for l in $lati; do
    png="$tmp/radice/usr/share/icons/hicolor/${l}x${l}/apps/ristavo.png"
    [ -f "$png" ] || continue
    read -r l1 l2 l3 l4 a1 a2 a3 a4 < <(od -An -tu1 -j16 -N8 "$png")
    larghezza=$(( (l1 << 24) | (l2 << 16) | (l3 << 8) | l4 ))
    altezza=$(( (a1 << 24) | (a2 << 16) | (a3 << 8) | a4 ))
    [ "$larghezza" = "$l" ] && [ "$altezza" = "$l" ] || errore "icona ${l}x${l}: è ${larghezza}x${altezza}"
done

# The note about the serial port's group, at install time.
postinst="$tmp/controllo/postinst"
if [ -x "$postinst" ]; then
    sh -n "$postinst" || errore "postinst non è uno script valido"
    grep -q dialout "$postinst" || errore "postinst non nomina il gruppo dialout"
    "$postinst" configure | grep -q 'adduser NOMEUTENTE dialout' || errore "postinst configure non mostra la nota"
else
    errore "manca postinst"
fi

# The programs are stripped, and the packaged booking manager runs.
for b in ristavo telvara; do
    if readelf -S "$tmp/radice/usr/bin/$b" | grep -q '\.debug_info'; then
        errore "$b contiene ancora i simboli di debug"
    fi
done
# No display is needed for the help.
uso=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tmp/radice/usr/bin/ristavo" --help) || errore "ristavo --help non termina con 0"
grep -q -- '--cartella-utente' <<<"$uso" || errore "ristavo --help: $uso"

if [ "$errori" -gt 0 ]; then
    echo "$errori controlli falliti" >&2
    exit 1
fi
echo "Pacchetti controllati."
