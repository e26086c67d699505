#!/usr/bin/env bash
# End-to-end benchmark of the print shop's PDF: `quorlin-cli convert
# --print-shop --back qr` (a page per card face, 2 pages a contact) over
# generated vCards (one contact per file, a third with an inline JPEG
# photo), against the same contacts on letter-10 (`--stock letter-10 --fill
# mixed --format pdf`, with and without --back qr), then with --pdfx, where
# Ghostscript's own time is given apart.
#
#   bench/run-print-shop-bench.sh BUILD_DIR [COUNT...]
#
# For each COUNT (default 1000) prints the best wall time of
# QUORLIN_BENCH_RUNS runs (default 3) of each kind, its CPU time, and the
# print shop's time as a multiple of letter-10's. QUORLIN_SHOP_JOBS sets
# --jobs (default 2). QUORLIN_SHOP_PDFX=0 leaves --pdfx out. Use a Release
# build.
set -euo pipefail

build=${1:-build}
build=$(cd "$build" && pwd)
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000)
cli="$build/cli/quorlin-cli"
gen="$build/bench/quorlin_bench_gen"
for tool in "$cli" "$gen"; do
  [[ -x $tool ]] || { echo "run-print-shop-bench: $tool is missing; build the project first" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "run-print-shop-bench: /usr/bin/time is missing (Debian package 'time')" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-shop-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${QUORLIN_SHOP_JOBS:-2}
runs=${QUORLIN_BENCH_RUNS:-3}

# run ARGS...: converts $work/in into $work/out $runs times; sets wall
# (best), cpu (of the best run), pages and gs (Ghostscript's seconds, as the
# run says them, of the best run; empty without --pdfx).
run() {
  wall="" cpu=0 gs=""
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    sync
    /usr/bin/time -v -o "$work/time.txt" "$cli" convert -o "$work/out" --name cards --jobs "$jobs" "$@" "$work/in" \
      >"$work/stdout.txt" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
    local w c g
    w=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$work/time.txt")
    c=$(awk -F': ' '/(User|System) time \(seconds\)/ { s += $2 } END { print s }' "$work/time.txt")
    g=$(sed -n 's/.*converted by Ghostscript in \([0-9.]*\) s.*/\1/p' "$work/stdout.txt")
    if [[ -z $wall ]] || awk -v a="$w" -v b="$wall" 'BEGIN { exit !(a < b) }'; then
      wall=$w cpu=$c gs=$g
    fi
  done
  pages=$(pdfinfo "$work/out/cards.pdf" | awk '/^Pages:/ { print $2 }')
}

echo "machine: $(nproc) cores, $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg); best of $runs runs, --jobs $jobs"
printf "%-7s %-26s %6s %8s %8s %8s %9s\n" cards run pages wall cpu gs x-letter
for count in "${counts[@]}"; do
  "$gen" vcards "$work/in" "$count" >/dev/null 2>&1
  run --stock letter-10 --fill mixed --format pdf
  base=$wall
  printf "%-7s %-26s %6s %8s %8s %8s %9s\n" "$count" "letter-10" "$pages" "$wall" "$cpu" "-" "1.00"
  run --stock letter-10 --fill mixed --format pdf --back qr
  printf "%-7s %-26s %6s %8s %8s %8s %9s\n" "$count" "letter-10 --back qr" "$pages" "$wall" "$cpu" "-" \
    "$(awk -v a="$wall" -v b="$base" 'BEGIN { printf "%.2f", a / b }')"
  run --print-shop --back qr
  printf "%-7s %-26s %6s %8s %8s %8s %9s\n" "$count" "print-shop --back qr" "$pages" "$wall" "$cpu" "-" \
    "$(awk -v a="$wall" -v b="$base" 'BEGIN { printf "%.2f", a / b }')"
  if [[ ${QUORLIN_SHOP_PDFX:-1} != 0 ]]; then
    run --print-shop --back qr --pdfx
    printf "%-7s %-26s %6s %8s %8s %8s %9s\n" "$count" "print-shop --back qr --pdfx" "$pages" "$wall" "$cpu" "$gs" \
      "$(awk -v a="$wall" -v b="$base" 'BEGIN { printf "%.2f", a / b }')"
  fi
  rm -rf "$work/in"
done
