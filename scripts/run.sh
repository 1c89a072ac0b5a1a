#!/usr/bin/env bash
# Installs what is missing, builds Corvane and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program opens a window: without a graphical session it would only fail, so say so before
# the build rather than after it. Other platforms (offscreen, vnc...) are left to Qt.
shows_windows() {
  local name names
  IFS=';' read -ra names <<< "${QT_QPA_PLATFORM:-}"
  ((${#names[@]})) || names=("")
  for name in "${names[@]}"; do
    name="${name%%:*}"
    case "$name" in
      "") [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && return 0 ;;
      xcb) [ -n "${DISPLAY:-}" ] && return 0 ;;
      wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] && return 0 ;;
      *) return 0 ;;
    esac
  done
  return 1
}
if ! shows_windows; then
  echo "Corvane a besoin d'une session graphique pour ouvrir sa fenêtre, et il n'y en a pas ici :" \
    "ni DISPLAY ni WAYLAND_DISPLAY ne nomme d'affichage. Lancez ce script depuis le bureau," \
    "ou depuis une connexion qui transmet l'affichage (ssh -X)." >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCH=OFF
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/app/corvane ]; then
  echo "La fenêtre du programme n'existe pas encore : seules les bibliothèques sont construites."
  exit 0
fi
bash scripts/setup-user.sh
exec build/release/app/corvane "$@"
