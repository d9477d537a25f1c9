#!/usr/bin/env bash
# The clip export against the ffmpeg tool on the same 60 s of a 1080p30 recording, one run each:
# the lossless copy against `ffmpeg -ss FROM -i FILE -t 60 -c copy` (target: at most 1.5 times its
# time) and the overlay against `ffmpeg ... -vf drawtext=... -c:v libx264 -preset veryfast -crf 20`
# (target: at most 1.3 times), with the peak memory (maximum resident set) of every run, and a 10 s
# overlay export whose peak shows that memory does not grow with the clip.
#   bench/export/run-bench.sh [BUILD_DIR] [RECORDING]
# Without a recording, a 70 s 1080p30 one is made once (a minute or two) into
# ${VINDREL_BENCH_EXPORT:-/tmp/vindrel-bench-export}. No display is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
vindrel="$build/app/vindrel"
[ -x "$vindrel" ] || { echo "build the vindrel target first ($vindrel)"; exit 1; }
work=${VINDREL_BENCH_EXPORT:-/tmp/vindrel-bench-export}
recording=${2:-}
if [ -z "$recording" ]; then
  recording="$work/AMBA1080.MOV"
  if [ ! -f "$work/.complete" ]; then
    echo "Making a 70 s 1080p30 recording in $work (a minute or two)..."
    mkdir -p "$work"
    "$root/tools/make-sample-recording" movie "$recording" --seconds 70 --size 1920x1080 --fps 30
    touch "$work/.complete"
  fi
fi
from=5
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# The reference's overlay: the time, a speed and the coordinates, in a box, as the clip's panel.
drawtext="drawtext=fontfile=$font:fontsize=26:fontcolor=white:box=1:boxcolor=black@0.6:x=16:y=h-150:\
text='%{pts\\:gmtime\\:1773477000\\:%Y-%m-%d %H\\\\\\:%M\\\\\\:%S}',\
drawtext=fontfile=$font:fontsize=40:fontcolor=white:x=16:y=h-110:text='50 km/h',\
drawtext=fontfile=$font:fontsize=26:fontcolor=white:x=16:y=h-60:text='N\\:22.584828 E\\:113.921957'"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run NAME COMMAND...: wall time, processor time (user + system, steadier than the wall time on
# a machine shared with other work) and peak memory of one run.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$out/$name.time" "$@" >/dev/null 2>"$out/$name.err" ||
    { cat "$out/$name.err"; exit 1; }
  read -r seconds user system kib <"$out/$name.time"
  local cpu
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
  printf '%-20s %7.2f s wall  %7.2f s processor  %7d KiB peak\n' "$name" "$seconds" "$cpu" "$kib"
  eval "${name//-/_}=$seconds"
  eval "${name//-/_}_cpu=$cpu"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run ffmpeg-copy ffmpeg -v error -ss $from -i "$recording" -t 60 -c copy "$out/ffmpeg-copy.mp4"
run vindrel-copy "$vindrel" --export "$recording" $from $((from + 60)) "$out/vindrel-copy.mp4"
run ffmpeg-overlay ffmpeg -v error -ss $from -i "$recording" -t 60 -map 0:v -map 0:a -vf "$drawtext" \
  -c:v libx264 -preset veryfast -crf 20 -c:a aac "$out/ffmpeg-overlay.mp4"
run vindrel-overlay "$vindrel" --export "$recording" $from $((from + 60)) "$out/vindrel-overlay.mp4" --overlay
# Memory does not grow with the clip: a sixth of the length takes about the same peak.
run vindrel-overlay-10s "$vindrel" --export "$recording" $from $((from + 10)) "$out/vindrel-overlay-10s.mp4" --overlay
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v a="$vindrel_copy" -v b="$ffmpeg_copy" -v c="$vindrel_copy_cpu" -v d="$ffmpeg_copy_cpu" \
  'BEGIN { printf "lossless: %.2f x the ffmpeg tool (target 1.5); processor time %s\n", a / b, (d > 0 ? sprintf("%.2f x", c / d) : "too short to compare") }'
awk -v a="$vindrel_overlay" -v b="$ffmpeg_overlay" -v c="$vindrel_overlay_cpu" -v d="$ffmpeg_overlay_cpu" \
  'BEGIN { printf "overlay:  %.2f x the ffmpeg tool (target 1.3); processor time %s\n", a / b, (d > 0 ? sprintf("%.2f x", c / d) : "-") }'
