#!/usr/bin/env bash
# Checks a Quorlin .deb without installing it: the files it holds, the
# dependencies it declares, and that the programs unpacked from it run.
#   scripts/check-package.sh build-package/quorlin_1.0.0_amd64.deb
set -euo pipefail

deb=${1:?usage: check-package.sh PACKAGE.deb}
failures=0
fail() { echo "check-package: $*" >&2; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)
contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
holds() { grep -qF -- "$1" <<<"$contents"; }

for file in bin/quorlin bin/quorlin-cli \
    share/applications/quorlin.desktop share/metainfo/quorlin.metainfo.xml \
    share/icons/hicolor/48x48/apps/quorlin.png share/icons/hicolor/256x256/apps/quorlin.png \
    share/icons/hicolor/scalable/apps/quorlin.svg share/man/man1/quorlin.1.gz \
    share/quorlin/translations/quorlin_de.qm share/quorlin/translations/quorlin_fr.qm \
    share/quorlin/translations/quorlin_es.qm "share/quorlin/Samples/John Smith.vcf" \
    share/man/man5/quorlin-design.5.gz share/quorlin/designs/classic.xml share/quorlin/designs/modern.xml; do
  holds "/$file" || fail "missing $file"
done
# The command-line tool's manual page and completion scripts, once the
# source tree has them.
source_dir=$(cd "$(dirname "$0")/.." && pwd)
in_tree() { find "$source_dir" -path "$source_dir/build*" -prune -o -path "$source_dir/.git" -prune -o -name "$1" -print -quit; }
if [[ -n "$(in_tree 'quorlin-cli.1*')" ]]; then
  holds "/share/man/man1/quorlin-cli.1" || fail "missing the manual page quorlin-cli(1)"
fi
if [[ -n "$(in_tree '_quorlin-cli')" ]]; then
  holds "/_quorlin-cli" || fail "missing the zsh completion of quorlin-cli"
fi
if [[ -n "$(in_tree 'quorlin-cli.bash')$(find "$source_dir" -path "$source_dir/build*" -prune -o -path '*completion*' -name 'quorlin-cli' -print -quit)" ]]; then
  holds "/share/bash-completion/completions/quorlin-cli" || fail "missing the bash completion of quorlin-cli"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libc6 fonts-liberation2 fonts-wine fonts-dejavu-core qt6-image-formats-plugins libqt6sql6-sqlite; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# The fonts the cards fall back to for other scripts and for emoji
# (card/CardFonts.cpp): recommended, so that apt installs them by default
# while a minimal system may leave them out (a character then shows as a box,
# with a warning).
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends, $recommends" \
    || fail "neither Depends nor Recommends names $package: $depends; $recommends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
quorlin=$(find "$root" -path '*/bin/quorlin' -type f | head -n 1)
cli=$(find "$root" -path '*/bin/quorlin-cli' -type f | head -n 1)
[[ -x "$quorlin" ]] || fail "quorlin is not an executable"
[[ -x "$cli" ]] || fail "quorlin-cli is not an executable"
# No display is needed to ask for the version.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$quorlin" --version) || fail "quorlin --version failed"
[[ "$out" == "quorlin $version" ]] || fail "quorlin --version printed '$out', not 'quorlin $version'"
out=$("$cli" --version) || fail "quorlin-cli --version failed"
[[ "$out" == "quorlin-cli $version" ]] || fail "quorlin-cli --version printed '$out', not 'quorlin-cli $version'"

entry=$(find "$root" -name quorlin.desktop | head -n 1)
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$(find "$root" -name quorlin.metainfo.xml | head -n 1)" >/dev/null \
    || fail "the metainfo does not validate"
fi

if ((failures > 0)); then
  echo "check-package: $failures problem(s) in $deb" >&2
  exit 1
fi
echo "check-package: $deb ($version) holds $(wc -l <<<"$contents") entries; both programs run"
