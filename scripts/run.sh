#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

# The first start of talvi prepares TALVI.INI and the data root itself, as
# after an installation, and loads the chart templates of this build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "Gebaut. Es gibt keine Anzeige (DISPLAY ist leer). Starten Sie TALVERA an einem Bildschirm mit"
  echo "  build/bin/talvi"
  echo "oder ohne Bildschirm in einer virtuellen Anzeige mit"
  echo "  xvfb-run -a build/bin/talvi        (Paket xvfb)"
  exit 0
fi
exec build/bin/talvi "$@"
