#!/usr/bin/env bash
# Times mosaiker-update next to its floors on fresh copies of one generated
# site, the sides taking turns: the update with one worker and with the
# default number, its --check, the fair single-thread floor (bench-floor
# --fair: the reads, writes, renames and syncs the update makes, of the same
# bytes, in a plain loop: each page read once, the scripts once a batch) and
# the fair parallel floor (the same plain work split over as many threads as
# the update's default workers), both with the update's durability: every new
# page on disk before it replaces the old one, its write-back started as it is
# written, a batch of pages at a time with the update's batch sizes. Beside
# them the old floors (each page read twice, each script once per block), for
# the figures of earlier runs. On the sizes in BENCH_WINDOW_PAGES, the window
# program's update too (bench-window: the real window on the offscreen
# platform), as Update runs it (a look at every page, then the question of
# the unlike blocks, answered yes) and with the answer given first (no look). Prints the medians, the ratios, the system calls a page of an
# update makes (stat and open, by strace -c), the growth from one size to the
# next (the floors' beside it) and the peak memory of each run; then the peak
# memory of an update of a 200 MB page next to that of a 1 KB page, with one
# worker and with the default, and the time a block of a page of 100,000
# blocks takes next to that of a page of 100.
#
# The update keeps its journal for Undo, as it does by default, in an empty
# data folder each time; on the sizes in BENCH_JOURNAL_PAGES it is also timed
# with --no-journal, and in the steady state of the journal: once 10 updates
# are kept, each update also removes the oldest, here one of the same site
# (an untimed update first, then the timed one with KeepRuns 1); and what the
# journal of one update holds in the data folder is printed.
#
# Settings from the environment: BENCH_BUILD (build folder, build-bench),
# BENCH_PAGES ("2000 20000 200000"; "1000000" for a million small pages), BENCH_RUNS (runs of each side on up to 20,000
# pages, 5; three times that below 10,000), BENCH_RUNS_LARGE (on more than
# 20,000 pages, 2), BENCH_WINDOW_PAGES (20000), BENCH_JOURNAL_PAGES (20000),
# BENCH_BIG (bytes of the big page, 200 MB), BENCH_SEED (1), TMPDIR (where
# the trees go).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-5}
RUNS_LARGE=${BENCH_RUNS_LARGE:-2}
PAGES=${BENCH_PAGES:-"2000 20000 200000"}
WINDOW_PAGES=${BENCH_WINDOW_PAGES:-20000}
JOURNAL_PAGES=${BENCH_JOURNAL_PAGES:-20000}
BIG=${BENCH_BIG:-$((200 * 1024 * 1024))}
SEED=${BENCH_SEED:-1}
EXTENSIONS=html,htm
# Pages committed with one wait for the disk, as the update run commits them
# (kPagesPerCommit in engine/UpdateRun.cpp).
DURABLE_BATCH=256
# The update's default workers: the hardware threads, at most 8
# (CPagePool::DefaultWorkers in engine/PagePool.cpp).
WORKERS=$(nproc)
[ "$WORKERS" -gt 8 ] && WORKERS=8
# Each worker commits its own batches, fewer pages than DURABLE_BATCH when a
# quarter of the files the process may open (at most 1024) does not hold two
# of them, the one being put in place and the one being filled
# (CSaveBatch::GetWaitLimit, CUpdateRun::Walks).
WAIT_LIMIT=$(($(ulimit -n) / 4))
[ "$WAIT_LIMIT" -gt 1024 ] && WAIT_LIMIT=1024
batch_of() { # workers
  local b=$((WAIT_LIMIT / (2 * $1)))
  [ "$b" -gt "$DURABLE_BATCH" ] && b=$DURABLE_BATCH
  [ "$b" -lt 1 ] && b=1
  echo "$b"
}
ONE_BATCH=$(batch_of 1)
WORKER_BATCH=$(batch_of "$WORKERS")
# The old floors' batches, as the update made them before a worker had two.
OLD_WORKER_BATCH=$((WAIT_LIMIT / WORKERS))
[ "$OLD_WORKER_BATCH" -gt "$DURABLE_BATCH" ] && OLD_WORKER_BATCH=$DURABLE_BATCH

# The build's output is shown only when it fails.
mkdir -p "$BUILD"
if ! { cmake -S "$ROOT" -B "$BUILD" -DMOSAIKER_GUI=ON -DCMAKE_BUILD_TYPE=Release &&
  cmake --build "$BUILD" -j "$(nproc)" --target mosaiker-update bench-gentree bench-floor bench-peak bench-window; } \
  >"$BUILD/bench-build.log" 2>&1; then
  cat "$BUILD/bench-build.log" >&2
  exit 1
fi

UPDATE=$BUILD/cli/mosaiker-update
GENTREE=$BUILD/bench/bench-gentree
FLOOR=$BUILD/bench/bench-floor
PEAK=$BUILD/bench/bench-peak
WINDOW=$BUILD/bench/bench-window
for tool in "$UPDATE" "$WINDOW"; do
  if [ ! -x "$tool" ]; then
    echo "bench: $tool was not built" >&2
    exit 1
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mosaiker-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# An empty profile, so only the options given count.
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home XDG_DATA_HOME=$WORK/home/share XDG_RUNTIME_DIR=$WORK/runtime
JOURNAL="$XDG_DATA_HOME/Local AppWizard-Generated Applications/Mosaiker/journal"
PROFILE="$XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Mosaiker.conf"

# Script options for a generated tree in $1.
script_args() {
  local s
  for s in nav footer stats; do
    printf -- '--script\n%s\n' "$1/scripts/$s.js"
  done
}

# Runs the command under bench-peak; sets SECONDS_TAKEN and PEAK_KB. Status
# 0 is success, and so is $MEASURE_ALSO_OK (--check's 1: pages would change).
MEASURE_ALSO_OK=0
measure() {
  local report=$WORK/peak.txt status=0
  "$PEAK" --report "$report" "$@" >/dev/null || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne "$MEASURE_ALSO_OK" ]; then
    echo "bench: failed: $*" >&2
    exit 1
  fi
  read -r SECONDS_TAKEN PEAK_KB <"$report"
}

run_update() { # tree copy [mosaiker-update options]
  local -a scripts
  mapfile -t scripts < <(script_args "$1")
  # The pages' stale copies share no line with the scripts' texts, so they
  # look like none: replaced as the floor replaces them.
  measure "$UPDATE" --folder "$2" --extensions "$EXTENSIONS" --subfolders --replace-unlike "${scripts[@]}" --quiet "${@:3}"
}

run_window() { # tree copy [bench-window options]
  local -a scripts
  mapfile -t scripts < <(script_args "$1")
  measure "$WINDOW" "${@:3}" --folder "$2/" --extensions "$EXTENSIONS" "${scripts[@]}"
}

run_floor() { # tree copy bench-floor-options...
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

# Every page with a block changed, and nothing else is touched or left
# behind.
check_update() { # tree copy
  local changed expected
  changed=$(diff -rq "$1/site" "$2" | grep -c ' differ$' || true)
  expected=$(wc -l <"$1/blocks.txt")
  if [ "$changed" -ne "$expected" ] || [ -n "$(find "$2" -name '*.tmp*' -print -quit)" ]; then
    echo "bench: the update changed $changed pages, not $expected" >&2
    exit 1
  fi
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
most() { tr ' ' '\n' | grep . | sort -g | tail -n 1; }

# The stat and open calls of one update of a fresh copy, a page (strace -c,
# threads included), when strace is there; sets CALLS.
count_calls() { # tree copy pages [mosaiker-update options]
  CALLS="(strace not found)"
  command -v strace >/dev/null || return 0
  local -a scripts
  mapfile -t scripts < <(script_args "$1")
  strace -f -c -o "$WORK/strace.txt" "$UPDATE" --folder "$2" --extensions "$EXTENSIONS" --subfolders \
    --replace-unlike "${scripts[@]}" --quiet "${@:4}" >/dev/null 2>&1 || true
  CALLS=$(awk -v n="$3" '$NF ~ /stat/ { s += $4 } $NF ~ /^open/ { o += $4 }
    END { printf "%.2f stat and %.2f open calls a page", s / n, o / n }' "$WORK/strace.txt")
}

echo "$(nproc) hardware threads; default workers $WORKERS, each committing $WORKER_BATCH pages at a time" \
  "(one worker $ONE_BATCH); load average $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A T1 TN F1 FN O1 ON TW PK
for n in $PAGES; do
  tree=$WORK/tree-$n
  "$GENTREE" --out "$tree" --pages "$n" --seed "$SEED"
  sides="one many check floor1 floorN old1 oldN"
  for w in $WINDOW_PAGES; do
    [ "$w" = "$n" ] && sides="$sides window given"
  done
  for w in $JOURNAL_PAGES; do
    [ "$w" = "$n" ] && sides="$sides nojournal steady"
  done
  kept=""
  declare -A times=() peaks=()
  # Small trees' runs are short and easily disturbed; they get more.
  runs=$RUNS
  [ "$n" -lt 10000 ] && runs=$((RUNS * 3))
  [ "$n" -gt 20000 ] && runs=$RUNS_LARGE
  read -r -a order <<<"$sides"
  for ((i = 1; i <= runs; ++i)); do
    # Which side goes first turns from run to run.
    for ((k = 0; k < ${#order[@]}; ++k)); do
      side=${order[$(((k + i) % ${#order[@]}))]}
      fresh_copy "$tree" "$WORK/copy"
      case $side in
      one) run_update "$tree" "$WORK/copy" --jobs 1 ;;
      many) run_update "$tree" "$WORK/copy" ;;
      check)
        MEASURE_ALSO_OK=1
        run_update "$tree" "$WORK/copy" --check
        MEASURE_ALSO_OK=0
        ;;
      floor1) run_floor "$tree" "$WORK/copy" --durable "$ONE_BATCH" --fair ;;
      floorN) run_floor "$tree" "$WORK/copy" --durable "$WORKER_BATCH" --threads "$WORKERS" --fair ;;
      old1) run_floor "$tree" "$WORK/copy" --durable "$DURABLE_BATCH" ;;
      oldN) run_floor "$tree" "$WORK/copy" --durable "$OLD_WORKER_BATCH" --threads "$WORKERS" ;;
      window) run_window "$tree" "$WORK/copy" ;;
      given) run_window "$tree" "$WORK/copy" --replace-unlike ;;
      nojournal)
        run_update "$tree" "$WORK/copy" --no-journal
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
        [ "$(ls "$JOURNAL")" = 2 ] || { echo "bench: the earlier journal was not removed" >&2; exit 1; }
        ;;
      esac
      times[$side]="${times[$side]:-} $SECONDS_TAKEN"
      peaks[$side]="${peaks[$side]:-} $PEAK_KB"
      case $side in one | many | window | given) [ "$i" -eq 1 ] && check_update "$tree" "$WORK/copy" ;; esac
      if [ "$side" = many ] && [ -z "$kept" ]; then
        # Bytes, as du counts them (a kept old text is the page's own
        # blocks, which the journal keeps from being freed).
        kept=$(printf '%d files, %d bytes (old texts %d MB; manifest %d bytes)' \
          "$(find "$JOURNAL" -type f | wc -l)" "$(du -sb "$JOURNAL" | cut -f1)" \
          "$(find "$JOURNAL" -type f ! -name manifest -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1048576) }')" \
          "$(find "$JOURNAL" -name manifest -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')")
        # The old texts' blocks are freed when the run is removed (by
        # retention, at the update that pushes it out, or by its undo), not
        # while the update replaces the pages.
        sync
        start=$(date +%s.%N)
        rm -rf "$JOURNAL"
        kept="$kept; removing it $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }') s"
      fi
    done
  done
  rm -rf "$WORK/copy"
  fresh_copy "$tree" "$WORK/copy"
  count_calls "$tree" "$WORK/copy" "$n" --jobs 1
  calls1=$CALLS
  fresh_copy "$tree" "$WORK/copy"
  count_calls "$tree" "$WORK/copy" "$n" --check
  callsCheck=$CALLS
  rm -rf "$WORK/copy" "$XDG_DATA_HOME"
  T1[$n]=$(echo "${times[one]}" | median)
  TN[$n]=$(echo "${times[many]}" | median)
  F1[$n]=$(echo "${times[floor1]}" | median)
  FN[$n]=$(echo "${times[floorN]}" | median)
  O1[$n]=$(echo "${times[old1]}" | median)
  ON[$n]=$(echo "${times[oldN]}" | median)
  TC=$(echo "${times[check]}" | median)
  size=$(du -sm "$tree/site" | cut -f1)
  largest=$(find "$tree/site" -type f -printf '%s\n' | sort -n | tail -n 1)
  printf '%6d pages (%d MB, %d with blocks, largest %d KB), medians of %d:\n' \
    "$n" "$size" "$(wc -l <"$tree/blocks.txt")" "$((largest / 1024))" "$runs"
  printf '         1 worker %.3f s, fair single-thread floor %.3f s: ratio %s (target <= 1.05); old floor %.3f s: %s\n' \
    "${T1[$n]}" "${F1[$n]}" "$(ratio "${T1[$n]}" "${F1[$n]}")" "${O1[$n]}" "$(ratio "${T1[$n]}" "${O1[$n]}")"
  printf '         %d workers %.3f s, fair parallel floor %.3f s: ratio %s (target <= 1.00); old floor %.3f s: %s; to 1 worker %s\n' \
    "$WORKERS" "${TN[$n]}" "${FN[$n]}" "$(ratio "${TN[$n]}" "${FN[$n]}")" "${ON[$n]}" "$(ratio "${TN[$n]}" "${ON[$n]}")" \
    "$(ratio "${TN[$n]}" "${T1[$n]}")"
  printf '         --check %.3f s: ratio to the update %s\n' "$TC" "$(ratio "$TC" "${TN[$n]}")"
  printf '         calls: update (1 worker) %s; --check %s\n' "$calls1" "$callsCheck"
  if [ -n "${times[nojournal]:-}" ]; then
    noj=$(echo "${times[nojournal]}" | median)
    std=$(echo "${times[steady]}" | median)
    printf '         without a journal %.3f s: with one %sx, removing an earlier one too %.3f s, %sx (target <= 1.20)\n' \
      "$noj" "$(ratio "${TN[$n]}" "$noj")" "$std" "$(ratio "$std" "$noj")"
  fi
  [ -n "$kept" ] && printf '         the journal of one update: %s\n' "$kept"
  if [ -n "${times[window]:-}" ]; then
    TW[$n]=$(echo "${times[window]}" | median)
    TG=$(echo "${times[given]}" | median)
    printf '         the window %.3f s: ratio to the console %s (target <= 1.10); with the answer given first (no look) %.3f s: %s\n' \
      "${TW[$n]}" "$(ratio "${TW[$n]}" "${TN[$n]}")" "$TG" "$(ratio "$TG" "${TN[$n]}")"
  fi
  p1=$(echo "${peaks[one]}" | most)
  pn=$(echo "${peaks[many]}" | most)
  PK[$n]=$pn
  printf '         peak memory: 1 worker %d KB, %d workers %d KB, --check %d KB' \
    "$p1" "$WORKERS" "$pn" "$(echo "${peaks[check]}" | most)"
  [ -n "${peaks[window]:-}" ] && printf ', the window %d KB (%d KB more than the console; with the answer given %d KB)' \
    "$(echo "${peaks[window]}" | most)" "$(($(echo "${peaks[window]}" | most) - pn))" "$(echo "${peaks[given]}" | most)"
  printf '\n'
  for side in $sides; do
    printf '         runs %s:%s\n' "$side" "${times[$side]}"
  done
  rm -rf "$tree"
done

read -r -a sizes <<<"$PAGES"
for ((k = 1; k < ${#sizes[@]}; ++k)); do
  a=${sizes[$((k - 1))]} b=${sizes[$k]}
  printf 'growth %d -> %d pages (%sx): 1 worker %sx, %d workers %sx, fair floors %sx and %sx; peak memory %d KB -> %d KB (%+d KB)\n' \
    "$a" "$b" "$(ratio "$b" "$a")" "$(ratio "${T1[$b]}" "${T1[$a]}")" "$WORKERS" "$(ratio "${TN[$b]}" "${TN[$a]}")" \
    "$(ratio "${F1[$b]}" "${F1[$a]}")" "$(ratio "${FN[$b]}" "${FN[$a]}")" "${PK[$a]}" "${PK[$b]}" "$((PK[$b] - PK[$a]))"
done
if [ "${#sizes[@]}" -ge 2 ]; then
  a=${sizes[0]} b=${sizes[$((${#sizes[@]} - 1))]}
  printf 'peak memory at %d pages %+d KB of that at %d (target: within 8192 KB)\n' "$b" "$((PK[$b] - PK[$a]))" "$a"
fi

# Peak memory: one page with one block, 1 KB and then $BIG bytes.
declare -A RSS
for bytes in 1024 "$BIG"; do
  tree=$WORK/one-$bytes
  "$GENTREE" --out "$tree" --single-page "$bytes" --seed "$SEED"
  for jobs in 1 "$WORKERS"; do
    fresh_copy "$tree" "$WORK/copy"
    run_update "$tree" "$WORK/copy" --jobs "$jobs"
    check_update "$tree" "$WORK/copy"
    RSS[$bytes-$jobs]=$PEAK_KB
  done
  rm -rf "$tree" "$WORK/copy"
done
for jobs in 1 "$WORKERS"; do
  printf 'peak RSS of an update with --jobs %d: 1 KB page %d KB, %d MB page %d KB, difference %d KB (target <= 2048 KB)\n' \
    "$jobs" "${RSS[1024-$jobs]}" "$((BIG / 1024 / 1024))" "${RSS[$BIG-$jobs]}" "$((RSS[$BIG-$jobs] - RSS[1024-$jobs]))"
done

# A page of many blocks: the time a block takes on a page of 100,000 next to
# a page of 100 (each block a stale copy of the first script, all replaced),
# the time of a page without blocks (the program's start) taken off; the
# best of five runs.
declare -A BLOCK_S BLOCK_US
for blocks in 0 100 100000; do
  tree=$WORK/blocks-$blocks
  mkdir -p "$tree/site"
  "$GENTREE" --out "$WORK/blocks-src" --pages 1 --seed "$SEED"
  mkdir -p "$tree/scripts"
  cp "$WORK/blocks-src/scripts/"*.js "$tree/scripts/"
  awk -v n="$blocks" 'NR == FNR { text = text $0 "\n"; next } END {
      sub(/version [0-9]+/, "version 0", text)
      for (i = 0; i < n; ++i) printf "<p>text %d</p>\n%s", i, text }' "$tree/scripts/nav.js" /dev/null >"$tree/site/p.html"
  rm -rf "$WORK/blocks-src"
  best=""
  for ((i = 0; i < 5; ++i)); do
    rm -rf "$WORK/copy" "$XDG_DATA_HOME"
    cp -r "$tree/site" "$WORK/copy"
    sync
    measure "$UPDATE" --folder "$WORK/copy" --extensions html --replace-unlike --quiet --jobs 1 --script "$tree/scripts/nav.js"
    best=$(printf '%s\n%s\n' "$best" "$SECONDS_TAKEN" | grep . | sort -g | head -n 1)
  done
  BLOCK_S[$blocks]=$best
  [ "$blocks" -gt 0 ] && BLOCK_US[$blocks]=$(awk -v s="$best" -v z="${BLOCK_S[0]}" -v n="$blocks" \
    'BEGIN { printf "%.2f", (s - z) * 1e6 / n }')
  rm -rf "$tree" "$WORK/copy"
done
printf 'a page of 100,000 blocks: %s us a block; of 100 blocks: %s us a block; ratio %s (target <= 1.20)\n' \
  "${BLOCK_US[100000]}" "${BLOCK_US[100]}" "$(ratio "${BLOCK_US[100000]}" "${BLOCK_US[100]}")"
