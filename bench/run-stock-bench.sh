#!/usr/bin/env bash
# End-to-end benchmark of pages on card stock: `quorlin-cli convert --stock
# letter-10 --fill mixed --format pdf` over generated vCards (one contact per
# file, a third with an inline JPEG photo), into one PDF for the whole run.
#
#   bench/run-stock-bench.sh BUILD_DIR [COUNT...]
#
# For each COUNT (default 1000 3000 10000) prints the wall time, the CPU time
# (user + system), the cards per second, the peak resident memory, the PDF's
# size and its bytes per page: the size should grow in proportion to the
# pages, the memory not at all. Use a Release build.
set -euo pipefail

build=${1:-build}
build=$(cd "$build" && pwd)
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000 3000 10000)
cli="$build/cli/quorlin-cli"
gen="$build/bench/quorlin_bench_gen"
for tool in "$cli" "$gen"; do
  [[ -x $tool ]] || { echo "run-stock-bench: $tool is missing; build the project first" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "run-stock-bench: /usr/bin/time is missing (Debian package 'time')" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-stock-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-8s %6s %9s %9s %10s %9s %10s %11s\n" cards pages wall cpu cards/s peak pdf bytes/page
for count in "${counts[@]}"; do
  "$gen" vcards "$work/in" "$count" >/dev/null 2>&1
  rm -rf "$work/out" && mkdir -p "$work/out"
  sync
  /usr/bin/time -v -o "$work/time.txt" "$cli" convert --quiet -o "$work/out" --stock letter-10 --fill mixed \
    --format pdf --name cards "$work/in" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$work/time.txt")
  cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ { s += $2 } END { print s }' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
  bytes=$(stat -c %s "$work/out/cards.pdf")
  pages=$(( (count + 9) / 10 ))
  awk -v n="$count" -v p="$pages" -v w="$wall" -v c="$cpu" -v m="$rss" -v b="$bytes" \
    'BEGIN { printf "%-8d %6d %8.2fs %8.2fs %10.0f %7.1fMB %8.1fMB %11.0f\n", n, p, w, c, (w > 0 ? n / w : 0), m / 1024, b / 1048576, b / p }'
  rm -rf "$work/in" "$work/out"
done
