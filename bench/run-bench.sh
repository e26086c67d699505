#!/usr/bin/env bash
# End-to-end benchmark of `quorlin-cli convert` on generated vCards.
#
#   bench/run-bench.sh BUILD_DIR
#
# Prints, for 1,000 generated vCards (one contact each, a third with an
# inline JPEG photo), the sheets per second with 1 and 2 jobs next to the
# floor (writing 1,000 files of a sheet's size with no other work) and the
# peak memory; then the peak memory for 10,000 files, the start-up time of
# quorlin-cli and the micro benchmarks. Use a Release build.
set -euo pipefail

build=${1:-build}
build=$(cd "$build" && pwd)
cli="$build/cli/quorlin-cli"
gen="$build/bench/quorlin_bench_gen"
micro="$build/bench/quorlin_bench"
for tool in "$cli" "$gen"; do
  [[ -x $tool ]] || { echo "run-bench: $tool is missing; build the project first" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "run-bench: /usr/bin/time is missing (Debian package 'time')" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "${TMPDIR:-/tmp}/quorlin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=${QUORLIN_BENCH_RUNS:-3}

# measure NAME COUNT COMMAND...: runs the command $runs times into a fresh
# output folder, prints the best wall time as items per second, the CPU time
# (user + system) per item of that run, and the largest peak resident
# memory. On a shared machine the CPU time is the steadier figure.
measure() {
  local name=$1 count=$2
  shift 2
  local best="" cpu=0 peak=0 t c rss
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    sync
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
      status=$?
      # Exit status 1 means some entry reported an error; anything else is a failure.
      if [[ $status -ne 1 ]]; then cat "$work/stderr.txt" >&2; exit 1; fi
    }
    t=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$work/time.txt")
    c=$(awk -F': ' '/(User|System) time \(seconds\)/ { s += $2 } END { print s }' "$work/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; cpu=$c; fi
    ((rss > peak)) && peak=$rss
  done
  awk -v n="$name" -v c="$count" -v t="$best" -v u="$cpu" -v m="$peak" \
    'BEGIN { printf "%-38s %7.3f s %7.0f /s  cpu %5.2f ms each  peak %6.1f MB\n", n, t, (t > 0 ? c / t : 0), u * 1000 / c, m / 1024 }'
}

echo "Generating vCards ..."
"$gen" vcards "$work/in1k" 1000
"$gen" vcards "$work/in10k" 10000
photos=$(grep -l '^PHOTO' "$work/in1k"/*.vcf | wc -l)
size=$(du -sk "$work/in1k" | cut -f1)
echo "  1,000 files ($size KB, $photos with a photo); 10,000 files for the memory figure"
echo "  machine: $(nproc) cores, $(uname -r)"
echo

# One sheet's size on disk, for the floor.
mkdir -p "$work/one"
"$cli" convert --quiet -o "$work/one" "$(ls "$work/in1k"/*.vcf | head -n 1)"
sheet_bytes=$(stat -c %s "$work/one"/*.bmp)

echo "End to end (best of $runs; wall time includes process start-up):"
measure "floor: write 1,000 files of $sheet_bytes B" 1000 "$gen" floor "$work/out" 1000 "$sheet_bytes"
measure "convert 1,000, --jobs 1" 1000 "$cli" convert --quiet --jobs 1 -o "$work/out" "$work/in1k"
measure "convert 1,000, --jobs 2" 1000 "$cli" convert --quiet --jobs 2 -o "$work/out" "$work/in1k"
runs=1 measure "convert 10,000, --jobs 2" 10000 "$cli" convert --quiet --jobs 2 -o "$work/out" "$work/in10k"
echo
echo "Print formats (1,000 files, --jobs 2; size per file of the last run):"
# measure_format NAME OPTIONS...: measure, then the mean size of what was written.
measure_format() {
  local name=$1
  shift
  measure "$name" 1000 "$cli" convert --quiet --jobs 2 "$@" -o "$work/out" "$work/in1k"
  du -sb "$work/out" | awk '{ printf "  %.0f KB per file\n", $1 / 1000 / 1024 }'
}
measure_format "BMP 96 dpi (the standard sheet)"
measure_format "PNG 300 dpi" --format png --dpi 300
measure_format "BMP 300 dpi" --format bmp --dpi 300
measure_format "PDF, one file per contact" --format pdf
rm -rf "$work/out"
echo

echo "Start-up (quorlin-cli --help):"
if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup 3 --runs 30 "$cli --help" | sed -n '1,3p'
else
  loops=30
  start=$(date +%s%N)
  for ((i = 0; i < loops; i++)); do "$cli" --help >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n=$loops 'BEGIN { printf "  %.1f ms per run (mean of %d)\n", ns / n / 1e6, n }'
fi
start=$(date +%s%N)
for ((i = 0; i < 10; i++)); do "$cli" convert --quiet -o "$work/one" "$(ls "$work/in1k"/*.vcf | head -n 1)"; done
end=$(date +%s%N)
awk -v ns=$((end - start)) 'BEGIN { printf "  one-file convert: %.1f ms per run (mean of 10)\n", ns / 10 / 1e6 }'
echo

if [[ -x $micro ]]; then
  echo "Micro benchmarks:"
  "$micro" --benchmark_min_time=0.2
fi
