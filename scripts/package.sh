#!/usr/bin/env bash
# Builds the Debian package of TALVERA into build/paket and names it:
#   scripts/package.sh && sudo apt install ./build/paket/talvera_*.deb
# With --pruefen the package is checked with lintian as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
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
