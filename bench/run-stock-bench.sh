#!/usr/bin/env bash
# End-to-end benchmark of pages on card stock: `quorlin-cli convert --stock
# letter-10 --fill mixed --format pdf` over generated vCards (one contact per
# file, a third with an inline JPEG photo), into one PDF for the whole run.
#
#   bench/run-stock-bench.sh BUILD_DIR [COUNT...]
#
# For each COUNT (default 1000 3000 10000) and each number of jobs
# (QUORLIN_STOCK_JOBS, default "1 2") prints the best wall time of
# QUORLIN_BENCH_RUNS runs (default 3), the CPU time (user + system) of that
# run, the cards per second, the largest peak resident memory, the PDF's
# size and its bytes per page: the size should grow in proportion to the
# pages, the memory not at all. Then the same cards as PNG pages at 300 dpi
# (QUORLIN_STOCK_PNG=0 leaves them out). Use a Release build.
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

jobsList=(${QUORLIN_STOCK_JOBS:-1 2})
runs=${QUORLIN_BENCH_RUNS:-3}

# run FORMAT_ARGS...: converts $work/in into $work/out $runs times; sets
# wall (best), cpu (of the best run) and rss (largest).
run() {
  wall="" cpu=0 rss=0
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    sync
    /usr/bin/time -v -o "$work/time.txt" "$cli" convert --quiet -o "$work/out" --stock letter-10 --fill mixed \
      --name cards --jobs "$jobs" "$@" "$work/in" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
    local w c m
    w=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$work/time.txt")
    c=$(awk -F': ' '/(User|System) time \(seconds\)/ { s += $2 } END { print s }' "$work/time.txt")
    m=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    if [[ -z $wall ]] || awk -v a="$w" -v b="$wall" 'BEGIN { exit !(a < b) }'; then
      wall=$w cpu=$c
    fi
    if (( m > rss )); then rss=$m; fi
  done
}

echo "machine: $(nproc) cores, $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg); best of $runs runs"
printf "%-8s %4s %6s %9s %9s %10s %9s %10s %11s\n" cards jobs pages wall cpu cards/s peak pdf bytes/page
for count in "${counts[@]}"; do
  "$gen" vcards "$work/in" "$count" >/dev/null 2>&1
  pages=$(( (count + 9) / 10 ))
  for jobs in "${jobsList[@]}"; do
    run --format pdf
    bytes=$(stat -c %s "$work/out/cards.pdf")
    awk -v n="$count" -v j="$jobs" -v p="$pages" -v w="$wall" -v c="$cpu" -v m="$rss" -v b="$bytes" \
      'BEGIN { printf "%-8d %4d %6d %8.2fs %8.2fs %10.0f %7.1fMB %8.1fMB %11.0f\n", n, j, p, w, c, (w > 0 ? n / w : 0), m / 1024, b / 1048576, b / p }'
  done
  if [[ ${QUORLIN_STOCK_PNG:-1} != 0 ]]; then
    for jobs in "${jobsList[@]}"; do
      run --format png --dpi 300
      awk -v n="$count" -v j="$jobs" -v p="$pages" -v w="$wall" -v c="$cpu" -v m="$rss" \
        'BEGIN { printf "%-8d %4d %6d %8.2fs %8.2fs %10.0f %7.1fMB  PNG 300 dpi: %.1f pages/s\n", n, j, p, w, c, (w > 0 ? n / w : 0), m / 1024, (w > 0 ? p / w : 0) }'
    done
  fi
  rm -rf "$work/in" "$work/out"
done
