#!/usr/bin/env bash
# Checks that a manual page names every option the program's --help lists.
#   scripts/check-man-page.sh PROGRAM MANPAGE
set -euo pipefail
program=${1:?usage: check-man-page.sh PROGRAM MANPAGE}
page=${2:?usage: check-man-page.sh PROGRAM MANPAGE}

# The page's text with roff escapes for "-" undone.
text=$(sed -e 's/\\-/-/g' -e 's/\\(dq/"/g' "$page")
options=$("$program" --help | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[ ,]//' | sort -u)
[[ -n "$options" ]] || { echo "check-man-page: $program --help lists no options" >&2; exit 1; }
missing=0
for option in $options; do
  # Qt's own "--help-all" is left to Qt's documentation.
  [[ "$option" == "--help-all" ]] && continue
  if ! grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)" <<<"$text"; then
    echo "check-man-page: $page does not mention $option" >&2
    missing=$((missing + 1))
  fi
done
((missing == 0)) && echo "check-man-page: $page names all $(wc -w <<<"$options") options of $program"
exit $((missing > 0))
