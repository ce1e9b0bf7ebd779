#!/usr/bin/env bash
# Installs what the build needs on Debian 12, then configures and builds into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
PKGS="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev \
libzip-dev libsqlite3-dev libssl-dev fonts-wqy-microhei unzip sqlite3 libxlsxwriter-dev \
poppler-utils python3-openpyxl qt6-translations-l10n dpkg-dev desktop-file-utils clang libclang-rt-dev clang-format \
postgresql libqt6sql6-psql"
missing=""
for p in $PKGS; do dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"; done
if [ -n "$missing" ]; then
  # sudo resets the environment, so the frontend setting goes through env.
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build build -j"$(nproc)"
