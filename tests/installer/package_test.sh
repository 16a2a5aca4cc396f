#!/usr/bin/env bash
# The Debian package as a user gets it: built by cpack, unpacked into an
# empty root, its menu entry, AppStream file and the package itself checked
# by the Debian tools, and talvi-cli started from it on a first run.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/talvera_*.deb)
root=$work/root
dpkg -x "$deb" "$root"

for f in usr/bin/talvi usr/bin/talvi-cli usr/lib/talvera/talvi-cli-print usr/bin/talvi-butil usr/bin/zivaout \
         usr/share/talvera/help/contents.html usr/share/talvera/vorlagen/sako.bt3 \
         usr/share/applications/de.talvera.Talvi.desktop usr/share/metainfo/de.talvera.Talvi.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/de.talvera.Talvi.svg usr/share/man/man1/talvi-cli.1.gz \
         usr/share/doc/talvera/copyright usr/share/doc/talvera/changelog.gz; do
  [ -e "$root/$f" ] || fail "$f fehlt im Paket"
done
[ "$(ls "$root/usr/share/talvera/vorlagen" | wc -l)" -eq 20 ] || fail "nicht alle 20 Kontenrahmen-Vorlagen im Paket"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "Depends nennt Qt nicht: $depends"
# The libraries the programs load at their first use are no dependency
# dpkg-shlibdeps sees: the package must name them itself.
for package in libpq5 libxml2 libarchive13 libhpdf-2.3.0 libfontconfig1 libssl3; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends nennt $package nicht: $depends"
done

# A text command loads no Qt: printing is the helper's.
! readelf -d "$root/usr/bin/talvi-cli" | grep -q 'libQt6' || fail "talvi-cli lädt Qt"

desktop-file-validate "$root/usr/share/applications/de.talvera.Talvi.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/de.talvera.Talvi.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$root/usr/share/metainfo/de.talvera.Talvi.metainfo.xml"
lintian --fail-on error --allow-root "$deb" || fail "lintian meldet Fehler"

# Every command of talvi-cli has its section in the man page.
for name in $("$root/usr/bin/talvi-cli" --help | sed -n 's/^  talvi-cli \([a-z0-9-]*\).*/\1/p'); do
  zcat "$root/usr/share/man/man1/talvi-cli.1.gz" | grep -q "^\.SS $name\$" || fail "Handbuchseite ohne $name"
done

# A first run: no settings, no data root. talvi-cli prepares both as talvi's
# first start from the menu does, with the templates of the package.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
unset TALVERA_WINDIR
"$root/usr/bin/talvi-cli" mandanten
ini=$XDG_CONFIG_HOME/talvera/TALVI.INI
grep -qx "Pfad=$XDG_DATA_HOME/talvera" "$ini" || fail "TALVI.INI nennt nicht den Datenpfad: $(cat "$ini")"
[ -s "$XDG_DATA_HOME/talvera/records.db" ] || fail "die Vorlagen sind nicht im Datenverzeichnis"
echo "Paket in Ordnung: $(basename "$deb")"
