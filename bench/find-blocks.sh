#!/usr/bin/env bash
# Times mosaiker-update --find-blocks next to an update of the same site: on
# each size of generated site, the scan of the tree as generated (it writes
# nothing) and the update with the default workers of a fresh copy, the
# sides taking turns; prints the medians, the scan's ratio to the update
# (target: within twice its time), the peak memory of each, and the growth
# of the scan's time and memory from one size to the next (its memory is
# bounded by the blocks found, not the pages). The scan must find the
# generator's three scripts in exactly the pages blocks.txt lists.
#
# Settings from the environment: BENCH_BUILD (build folder, build-bench),
# BENCH_PAGES ("20000 200000"), BENCH_RUNS (runs of each side, 3),
# BENCH_SEED (1), TMPDIR (where the trees go).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-3}
PAGES=${BENCH_PAGES:-"20000 200000"}
SEED=${BENCH_SEED:-1}
EXTENSIONS=html,htm

mkdir -p "$BUILD"
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$BUILD" -j "$(nproc)" --target mosaiker-update bench-gentree bench-peak; } \
  >"$BUILD/bench-build.log" 2>&1; then
  cat "$BUILD/bench-build.log" >&2
  exit 1
fi
UPDATE=$BUILD/cli/mosaiker-update
GENTREE=$BUILD/bench/bench-gentree
PEAK=$BUILD/bench/bench-peak

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mosaiker-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home XDG_DATA_HOME=$WORK/home/share XDG_RUNTIME_DIR=$WORK/runtime

# Runs the command under bench-peak; sets SECONDS_TAKEN and PEAK_KB.
measure() {
  local report=$WORK/peak.txt
  "$PEAK" --report "$report" "$@" >"$WORK/out.txt" || { echo "bench: failed: $*" >&2; exit 1; }
  read -r SECONDS_TAKEN PEAK_KB <"$report"
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
most() { tr ' ' '\n' | grep . | sort -g | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The pages of blocks.txt that hold script k ("0 2" lists scripts 0 and 2).
pages_with() { awk -F'\t' -v k="$2" '{ n = split($2, a, " "); for (i = 1; i <= n; i++) if (a[i] == k) { c++; break } } END { print c + 0 }' "$1"; }

echo "$(nproc) hardware threads; load average $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A ST SP
for n in $PAGES; do
  tree=$WORK/tree-$n
  "$GENTREE" --out "$tree" --pages "$n" --seed "$SEED"
  scripts=()
  for s in nav footer stats; do scripts+=(--script "$tree/scripts/$s.js"); done
  scan=() update=() scanPeak=() updatePeak=()
  for ((i = 1; i <= RUNS; ++i)); do
    # Which side goes first turns from run to run.
    order="scan update"
    [ $((i % 2)) -eq 0 ] && order="update scan"
    for side in $order; do
      case $side in
      scan)
        measure "$UPDATE" --find-blocks --folder "$tree/site" --extensions "$EXTENSIONS" --quiet
        scan+=("$SECONDS_TAKEN") scanPeak+=("$PEAK_KB")
        if [ "$i" -eq 1 ]; then
          for k in 0 1 2; do
            want=$(pages_with "$tree/blocks.txt" "$k")
            grep -q "^    $want pages, " "$WORK/out.txt" || { echo "bench: the scan did not find script $k in $want pages" >&2; exit 1; }
          done
        fi
        ;;
      update)
        rm -rf "$WORK/copy" "$XDG_DATA_HOME"
        cp -r "$tree/site" "$WORK/copy"
        sync
        measure "$UPDATE" --folder "$WORK/copy" --extensions "$EXTENSIONS" --subfolders --replace-unlike "${scripts[@]}" --quiet
        update+=("$SECONDS_TAKEN") updatePeak+=("$PEAK_KB")
        ;;
      esac
    done
  done
  rm -rf "$WORK/copy"
  ts=$(echo "${scan[*]}" | median) tu=$(echo "${update[*]}" | median)
  ps=$(echo "${scanPeak[*]}" | most) pu=$(echo "${updatePeak[*]}" | most)
  ST[$n]=$ts SP[$n]=$ps
  printf '%6d pages (%d MB): --find-blocks %.3f s, the update %.3f s: ratio %s (target <= 2.00); peak memory %d KB, the update %d KB\n' \
    "$n" "$(du -sm "$tree/site" | cut -f1)" "$ts" "$tu" "$(ratio "$ts" "$tu")" "$ps" "$pu"
  printf '         runs --find-blocks: %s; the update: %s\n' "${scan[*]}" "${update[*]}"
  rm -rf "$tree"
done
read -r -a sizes <<<"$PAGES"
for ((k = 1; k < ${#sizes[@]}; ++k)); do
  a=${sizes[$((k - 1))]} b=${sizes[$k]}
  printf 'growth %d -> %d pages: --find-blocks %sx in time, peak memory %d KB -> %d KB (%+d KB)\n' \
    "$a" "$b" "$(ratio "${ST[$b]}" "${ST[$a]}")" "${SP[$a]}" "${SP[$b]}" "$((SP[$b] - SP[$a]))"
done
