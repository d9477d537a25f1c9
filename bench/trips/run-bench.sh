#!/usr/bin/env bash
# Runs the trips benchmark on an X server of its own (Xvfb), as the tests do.
#   bench/trips/run-bench.sh [BUILD_DIR] [FOLDER [ROUNDS [--without-trips | --target-ms MS | --stepping]]]
#   bench/trips/run-bench.sh [BUILD_DIR] full-card
# Without a folder, 500 one-minute recordings of one drive are made once (a few minutes) into
# ${VINDREL_BENCH_TRIPS:-/tmp/vindrel-bench-trips}/card.
# full-card: 4,000 one-minute recordings (a full card: copies of one movie of a tiny picture at
# 30 frames a second and 48 kHz sound, so with a camera's sample tables, each with its own GPS
# track; about a minute to make, 800 MB) in ${VINDREL_BENCH_TRIPS:-...}/card-4000; the
# player is started twice on it with a catalogue of its own: the first start reads every
# recording (target 10 s to the trip line), the second finds them in the catalogue (target 1 s).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
bench="$build/bench/trips/trips_bench"
[ -x "$bench" ] || { echo "build the trips_bench target first ($bench)"; exit 1; }
folder=${1:-}
if [ "$folder" = full-card ]; then
  card=${VINDREL_BENCH_TRIPS:-/tmp/vindrel-bench-trips}/card-4000
  if [ ! -f "$card/.complete" ]; then
    echo "Making 4000 one-minute recordings in $card (about a minute)..."
    rm -rf "$card"
    "$root/tools/make-sample-recording" card "$card" --quick --count 4000 --seconds 60 --size 32x18 --fps 30 >/dev/null
    touch "$card/.complete"
  fi
  cache=$(mktemp -d)
  trap 'rm -rf "$cache"' EXIT
  status=0
  echo "== first start, empty catalogue"
  XDG_CACHE_HOME=$cache "$(dirname "$0")/../with-xvfb" "$bench" "$card/DCIM/100MEDIA" 1 --target-ms 10000 || status=1
  echo "== second start, same catalogue"
  XDG_CACHE_HOME=$cache "$(dirname "$0")/../with-xvfb" "$bench" "$card/DCIM/100MEDIA" 1 --target-ms 1000 || status=1
  exit $status
fi
rounds=${2:-2}
extra=("${@:3}")
if [ -z "$folder" ]; then
  card=${VINDREL_BENCH_TRIPS:-/tmp/vindrel-bench-trips}/card
  if [ ! -f "$card/.complete" ]; then
    echo "Making 500 one-minute recordings in $card (a few minutes)..."
    rm -rf "$card"
    "$root/tools/make-sample-recording" card "$card" --count 500 --seconds 60 --size 160x90 --fps 2 >/dev/null
    touch "$card/.complete"
  fi
  folder="$card/DCIM/100MEDIA"
fi
exec "$(dirname "$0")/../with-xvfb" "$bench" "$folder" "$rounds" "${extra[@]}"
