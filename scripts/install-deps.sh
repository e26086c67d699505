#!/usr/bin/env bash
# Installs the Debian packages Quorlin needs to build, run and test, and only
# those that are missing. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev zlib1g-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  qt6-image-formats-plugins
  # SVG pictures in designs (drawn as vector graphics).
  qt6-svg-dev
  libqrencode-dev libzbar-dev zbar-tools
  qtkeychain-qt6-dev radicale openssl python3
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-wine fonts-dejavu-core fonts-dejavu-extra
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  xvfb xauth xdotool time hyperfine poppler-utils
  # PDF/X for print shops (Ghostscript, run as a program, and its CMYK
  # profile) and the checks its tests make of the PDFs.
  ghostscript libgs-common qpdf
  # Printing tests: a CUPS server of their own with a PDF printer.
  cups printer-driver-cups-pdf
  clang libclang-rt-14-dev ccache
  dpkg-dev desktop-file-utils appstream
  glabels-data
  # Thunderbird's address books (Qt's SQLite driver; sqlite3 for looking at
  # the tests' books).
  libqt6sql6-sqlite sqlite3
  # LDAP directories: the client library; the tests run a slapd of their own
  # (the system one that slapd's installation starts is neither used nor
  # touched) and make its certificates with openssl.
  libldap-dev slapd ldap-utils
)
# Extra packages for the fuzzing build: set QUORLIN_EXTRA_PACKAGES.
if [[ -n "${QUORLIN_EXTRA_PACKAGES:-}" ]]; then
  read -r -a extra <<<"$QUORLIN_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
