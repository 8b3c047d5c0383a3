#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the client need; only what is missing. A build for the ODBC
# driver (KEZ_DB_DRIVER=odbc) needs unixodbc-dev and odbc-postgresql besides, installed by hand.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config git clang lld libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-translations-l10n qt6-qpa-plugins
  postgresql postgresql-client libpq-dev
  zlib1g-dev libjpeg62-turbo-dev
  fonts-liberation2 fonts-dejavu-core fontconfig
  googletest libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  ccache locales qpdf poppler-utils python3 python3-openpyxl libxml2-utils libxlsxwriter-dev
  libreoffice-draw libreoffice-writer libreoffice-calc libfreetype-dev libfontconfig-dev
  chromium nodejs python3-pdfminer python3-pil
  xvfb openbox libx11-dev libxtst-dev x11-utils valgrind
  cups-daemon cups-client cups-filters libcups2-dev
  lintian desktop-file-utils strace
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
