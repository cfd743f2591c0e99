#!/usr/bin/env bash
# Times mosaiker-update next to two floors on fresh copies of one generated
# site, alternating: the floor (bench-floor: the same file I/O and nothing
# else, without syncs) and the durable floor (the same I/O with the syncs the
# update makes: every new page on disk before it replaces the old one, a
# batch of pages at a time). The update keeps its journal for Undo, as it
# does by default, in an empty data folder each time; it is also timed with
# --no-journal, and in the steady state of the journal: once 10 updates are
# kept, each update also removes the oldest, here one of the same site (an
# untimed update first, then the timed one with KeepRuns 1). Prints the
# medians and the update's ratios for two tree sizes, and what the journal
# of one update holds in the data folder; then
# the peak memory of an update of a 200 MB page next to that of a 1 KB page.
#
# Settings from the environment: BENCH_BUILD (build folder, build-bench),
# BENCH_RUNS (runs of each side per size, 5; three times that below 10,000
# pages), BENCH_PAGES ("20000 2000"), BENCH_BIG (bytes of the big page,
# 200 MB), BENCH_SEED (1), TMPDIR (where the trees go).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-5}
PAGES=${BENCH_PAGES:-"20000 2000"}
BIG=${BENCH_BIG:-$((200 * 1024 * 1024))}
SEED=${BENCH_SEED:-1}
EXTENSIONS=html,htm
# Pages committed with one wait for the disk, as the update run commits them
# (kPagesPerCommit in engine/UpdateRun.cpp).
DURABLE_BATCH=256

# The build's output is shown only when it fails.
mkdir -p "$BUILD"
if ! { cmake -S "$ROOT" -B "$BUILD" -DMOSAIKER_GUI=OFF -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$BUILD" -j "$(nproc)" --target mosaiker-update bench-gentree bench-floor bench-peak; } \
  >"$BUILD/bench-build.log" 2>&1; then
  cat "$BUILD/bench-build.log" >&2
  exit 1
fi

UPDATE=$BUILD/cli/mosaiker-update
GENTREE=$BUILD/bench/bench-gentree
FLOOR=$BUILD/bench/bench-floor
PEAK=$BUILD/bench/bench-peak
if [ ! -x "$UPDATE" ]; then
  echo "bench: mosaiker-update was not built" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mosaiker-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# An empty profile, so only the options given count.
mkdir -p "$WORK/home"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home XDG_DATA_HOME=$WORK/home/share
JOURNAL="$XDG_DATA_HOME/Local AppWizard-Generated Applications/Mosaiker/journal"
PROFILE="$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Mosaiker.conf"

# Script options for a generated tree in $1.
script_args() {
  local s
  for s in nav footer stats; do
    printf -- '--script\n%s\n' "$1/scripts/$s.js"
  done
}

# Runs the command under bench-peak; sets SECONDS_TAKEN and PEAK_KB.
measure() {
  local report=$WORK/peak.txt
  if ! "$PEAK" --report "$report" "$@" >/dev/null; then
    echo "bench: failed: $*" >&2
    exit 1
  fi
  read -r SECONDS_TAKEN PEAK_KB <"$report"
}

run_update() { # tree copy [more options]
  local -a scripts
  mapfile -t scripts < <(script_args "$1")
  # The pages' stale copies share no line with the scripts' texts, so they
  # look like none: replaced as the floor replaces them.
  measure "$UPDATE" --folder "$2" --extensions "$EXTENSIONS" --subfolders --replace-unlike "${scripts[@]}" --quiet "${@:3}"
}

run_floor() { # tree copy [bench-floor options]
  local -a scripts
  mapfile -t scripts < <(script_args "$1")
  measure "$FLOOR" --folder "$2" --extensions "$EXTENSIONS" --manifest "$1/blocks.txt" "${@:3}" "${scripts[@]}"
}

# A fresh copy of the site and an empty data folder, their writes settled,
# so neither side pays for the copy's write-back or for the removal of an
# earlier journal.
fresh_copy() { # tree copy
  rm -rf "$2" "$XDG_DATA_HOME"
  cp -r "$1/site" "$2"
  sync
}

# Every page with a block comes out with CR LF line ends, and nothing else is
# touched or left behind.
check_update() { # tree copy
  local changed expected
  changed=$(grep -rl $'\r' "$2" | wc -l)
  expected=$(wc -l <"$1/blocks.txt")
  if [ "$changed" -ne "$expected" ] || [ -n "$(find "$2" -name '*.tmp*' -print -quit)" ]; then
    echo "bench: the update changed $changed pages, not $expected" >&2
    exit 1
  fi
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A UPD FLR DUR NOJ STD
for n in $PAGES; do
  tree=$WORK/tree-$n
  "$GENTREE" --out "$tree" --pages "$n" --seed "$SEED"
  u=() f=() d=() j=() k=()
  kept=""
  # A small tree's runs are short and easily disturbed; it gets three times
  # as many.
  runs=$RUNS
  [ "$n" -lt 10000 ] && runs=$((RUNS * 3))
  for ((i = 1; i <= runs; ++i)); do
    # Which side goes first turns from run to run.
    case $((i % 5)) in
    1) order="update floor durable nojournal steady" ;;
    2) order="floor durable nojournal steady update" ;;
    3) order="durable nojournal steady update floor" ;;
    4) order="nojournal steady update floor durable" ;;
    *) order="steady update floor durable nojournal" ;;
    esac
    for side in $order; do
      fresh_copy "$tree" "$WORK/copy"
      case $side in
      update)
        run_update "$tree" "$WORK/copy"
        u+=("$SECONDS_TAKEN")
        if [ "$i" -eq 1 ]; then
          check_update "$tree" "$WORK/copy"
          # Bytes, as du counts them (a kept old text is the page's own
          # blocks, which the journal keeps from being freed).
          kept=$(printf '%d files, %d bytes (old texts %d MB; manifest %d bytes)' \
            "$(find "$JOURNAL" -type f | wc -l)" "$(du -sb "$JOURNAL" | cut -f1)" \
            "$(find "$JOURNAL" -type f ! -name manifest -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1048576) }')" \
            "$(find "$JOURNAL" -name manifest -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')")
          # The old texts' blocks are freed when the run is removed (by
          # retention, at the update that pushes it out, or by its undo),
          # not while the update replaces the pages.
          sync
          start=$(date +%s.%N)
          rm -rf "$JOURNAL"
          kept="$kept; removing it $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }') s"
        fi
        ;;
      nojournal)
        run_update "$tree" "$WORK/copy" --no-journal
        j+=("$SECONDS_TAKEN")
        [ -e "$JOURNAL" ] && [ -n "$(ls -A "$JOURNAL")" ] && { echo "bench: --no-journal kept a journal" >&2; exit 1; }
        ;;
      steady)
        run_update "$tree" "$WORK/copy"
        rm -rf "$WORK/copy"
        cp -r "$tree/site" "$WORK/copy"
        mkdir -p "$(dirname "$PROFILE")"
        printf '[Settings]\nKeepRuns=1\n' >"$PROFILE"
        sync
        run_update "$tree" "$WORK/copy"
        rm -f "$PROFILE"
        k+=("$SECONDS_TAKEN")
        [ "$(ls "$JOURNAL")" = 2 ] || { echo "bench: the earlier journal was not removed" >&2; exit 1; }
        ;;
      floor)
        run_floor "$tree" "$WORK/copy"
        f+=("$SECONDS_TAKEN")
        ;;
      durable)
        run_floor "$tree" "$WORK/copy" --durable "$DURABLE_BATCH"
        d+=("$SECONDS_TAKEN")
        ;;
      esac
    done
  done
  rm -rf "$WORK/copy"
  UPD[$n]=$(echo "${u[*]}" | median)
  FLR[$n]=$(echo "${f[*]}" | median)
  DUR[$n]=$(echo "${d[*]}" | median)
  NOJ[$n]=$(echo "${j[*]}" | median)
  STD[$n]=$(echo "${k[*]}" | median)
  size=$(du -sm "$tree/site" | cut -f1)
  printf '%6d pages (%d MB, %d with blocks): update %.3f s, floor %.3f s, durable floor %.3f s (medians of %d)\n' \
    "$n" "$size" "$(wc -l <"$tree/blocks.txt")" "${UPD[$n]}" "${FLR[$n]}" "${DUR[$n]}" "$runs"
  printf '         ratio to the floor %s (target <= 1.30), to the durable floor %s\n' \
    "$(ratio "${UPD[$n]}" "${FLR[$n]}")" "$(ratio "${UPD[$n]}" "${DUR[$n]}")"
  printf '         without a journal %.3f s: with one %sx, removing an earlier one too %.3f s, %sx (target <= 1.20)\n' \
    "${NOJ[$n]}" "$(ratio "${UPD[$n]}" "${NOJ[$n]}")" "${STD[$n]}" "$(ratio "${STD[$n]}" "${NOJ[$n]}")"
  printf '         the journal of one update: %s\n' "$kept"
  printf '         runs: update %s; floor %s; durable floor %s; no journal %s; removing an earlier journal %s\n' \
    "${u[*]}" "${f[*]}" "${d[*]}" "${j[*]}" "${k[*]}"
  rm -rf "$tree"
done

read -r -a sizes <<<"$PAGES"
if [ "${#sizes[@]}" -ge 2 ]; then
  a=${sizes[0]} b=${sizes[1]}
  printf 'growth %d -> %d pages (%sx): update %sx (target <= 11x for 10x), floor %sx, durable floor %sx\n' \
    "$b" "$a" "$(ratio "$a" "$b")" "$(ratio "${UPD[$a]}" "${UPD[$b]}")" "$(ratio "${FLR[$a]}" "${FLR[$b]}")" \
    "$(ratio "${DUR[$a]}" "${DUR[$b]}")"
fi

# Peak memory: one page with one block, 1 KB and then $BIG bytes.
declare -A RSS
for bytes in 1024 "$BIG"; do
  tree=$WORK/one-$bytes
  "$GENTREE" --out "$tree" --single-page "$bytes" --seed "$SEED"
  run_update "$tree" "$tree/site"
  check_update "$tree" "$tree/site"
  RSS[$bytes]=$PEAK_KB
  rm -rf "$tree"
done
printf 'peak RSS of an update: 1 KB page %d KB, %d MB page %d KB, difference %d KB (target <= 2048 KB)\n' \
  "${RSS[1024]}" "$((BIG / 1024 / 1024))" "${RSS[$BIG]}" "$((RSS[$BIG] - RSS[1024]))"
