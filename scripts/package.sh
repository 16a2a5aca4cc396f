#!/usr/bin/env bash
# Builds the Debian package of TALVERA into build/paket and names it:
#   scripts/package.sh && sudo apt install ./build/paket/talvera_*.deb
# With --pruefen the package is checked with lintian as well.
# With --disketten DIR the installation disks for talvi-setup are written
# into DIR/disk1, DIR/disk2, ... instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

# The file of this build a disk's source name stands for.
built_file() {
  case "$1" in
    help/*) echo "resources/help/${1#help/}" ;;
    vorlagen/*) echo "build/vorlagen/${1#vorlagen/}" ;;
    README.md) echo README.md ;;
    *) echo "build/bin/$1" ;;
  esac
}

make_disks() {
  local out=$1
  rm -rf "$out"
  mkdir -p "$out"
  local disk source destination name from target
  while IFS=$'\t' read -r disk source destination; do
    mkdir -p "$out/disk$disk"
    touch "$out/disk$disk/DISKNO.$disk"
    name=${source#\*}
    target="$out/disk$disk/$name"
    mkdir -p "$(dirname "$target")"
    if [ "$name" = TALVI.INI ]; then
      printf '[TALVI]\nMandant=1\n' > "$target"
      continue
    fi
    from=$(built_file "${name%_}")
    if [ ! -e "$from" ]; then
      [ "$source" != "$name" ] && continue  # an optional file this build does not have
      echo "Für $source fehlt $from" >&2
      exit 1
    fi
    if [ "${name%_}" = "$name" ]; then
      cp "$from" "$target"
    elif [ "$(stat -c %s "$from")" -lt 16 ]; then
      cp "$from" "$target"  # mscompress garbles tiny files; the setup reads plain ones as well
    else
      case "$from" in
        build/bin/*) strip --strip-unneeded -o "${target%_}" "$from" ;;  # as the package ships them
        *) cp "$from" "${target%_}" ;;
      esac
      rm -f "$target"
      mscompress "${target%_}" >/dev/null
      rm "${target%_}"
    fi
  done < <(build/bin/talvi-setup --kopierliste)
  cp build/bin/talvi-setup "$out/disk1/"
  echo "$out"
}

if [ "${1:-}" = "--disketten" ]; then
  make_disks "${2:?Aufruf: scripts/package.sh --disketten VERZEICHNIS}"
  exit 0
fi

out=build/paket
rm -rf "$out"
mkdir -p "$out"
cpack --config build/CPackConfig.cmake -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/talvera_*.deb)
if [ "${1:-}" = "--pruefen" ]; then
  lintian --fail-on error "$deb"
fi
echo "$deb"
