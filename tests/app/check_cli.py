#!/usr/bin/env python3
"""End-to-end checks of the command line on recordings made with the ffmpeg tool.

The expected track is computed here from ffprobe's own reading of the text track's packets and a
separate decoding of the records, not from the player's code. Each case is one ctest test:

  check_cli.py --vindrel BIN --maker TOOL --work DIR CASE
"""

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET


# ---------------------------------------------------------------- independent reference

def probe_samples(movie):
    """(time scale, [(start, duration, payload bytes)]) of the third track, read by ffprobe."""
    streams = json.loads(subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", "stream=index,time_base", "-of", "json", movie],
        check=True, capture_output=True, text=True).stdout)["streams"]
    if len(streams) < 3:
        return None, []
    num, den = streams[2]["time_base"].split("/")
    assert num == "1"
    packets = json.loads(subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "2", "-show_packets", "-show_data", "-of", "json", movie],
        check=True, capture_output=True, text=True).stdout)["packets"]
    samples = []
    for p in packets:
        data = bytearray()
        for line in p.get("data", "").strip().splitlines():
            hexpart = line.split(":", 1)[1][:41]
            data += bytes.fromhex(hexpart.replace(" ", ""))
        samples.append((int(p["pts"]), int(p["duration"]), bytes(data)))
    return int(den), samples


def reference_texts(movie):
    """Record texts as the player reads them: sample c is read at (c + 1) seconds of media time."""
    scale, samples = probe_samples(movie)
    if scale is None:
        return False, []
    texts = []
    for c in range(len(samples)):
        t = (c + 1) * scale
        hit = [s for s in samples if s[0] <= t < s[0] + s[1]]
        if not hit:
            continue  # past the last sample: nothing read for this index
        data = hit[0][2]
        text = ""
        if len(data) >= 3 and (data[0] << 8 | data[1]) + 2 == len(data) and data[2:3] in (b"A", b"V"):
            text = data[2:].decode("latin-1")
        texts.append(text)
    return True, texts


def c_atof(text):
    """atof in the C locale: leading blanks, the longest decimal prefix, 0 when there is none."""
    s = text.lstrip(" \t\n\r\f\v")
    best = 0.0
    for end in range(len(s), 0, -1):
        try:
            best = float(s[:end])
            if s[:end].strip().lower() in ("inf", "nan", "infinity", "+inf", "-inf"):
                continue
            return best
        except ValueError:
            pass
    return 0.0


def fields(record):
    return record.split(",")


def coordinate(field):
    v = c_atof(field)
    degrees = int(math.trunc(v)) // 100 if v >= 0 else -((-int(math.trunc(v))) // 100)
    minutes = math.fmod(v, 100)
    return "%.6f" % (degrees + minutes / 60)


def reference_track(texts):
    """Decodes the records field by field (fields 3 to 10), then fills the start."""
    track = []
    current = {"lat": "0.0", "lon": "0.0", "hemi": "", "speed": 0}
    for text in texts:
        if not text:
            continue
        body = text.split(";")[0]
        f = fields(body)
        get = lambda i: f[i] if i < len(f) else ""
        if text[0] == "A":
            lat, lon = coordinate(get(3)), coordinate(get(5))
            hemi = get(4)[:1] + get(6)[:1]
            v = c_atof(get(7))
            r = int(math.trunc(v)) + (1 if v - math.trunc(v) > 0.5 else 0)
            speed = int(math.trunc(r / 1.852))
            if hemi[:1] == "S":
                lat = "-" + lat
            if hemi[1:2] == "W":
                lon = "-" + lon
            current = {"lat": lat, "lon": lon, "hemi": hemi, "speed": speed}
        g = (c_atof(get(8)), c_atof(get(9)), c_atof(get(10)))
        track.append(dict(current, g=g))
    first = next((i for i, e in enumerate(track) if e["lat"] != "0.0" or e["lon"] != "0.0"), None)
    if first:
        for e in track[:first]:
            e.update(lat=track[first]["lat"], lon=track[first]["lon"], hemi=track[first]["hemi"])
    return track


def log_status(log_lines):
    a = sum(1 for line in log_lines if line.startswith("A"))
    b = sum(1 for line in log_lines if line.startswith("V"))
    return "NoGpsInfo" if a < 0.2 * (a + b) else "GpsPresent"


def expected_dump(movie, status):
    valid, texts = reference_texts(movie)
    track = reference_track(texts) if valid else []
    source = "native" if track else "none"
    lines = [f"# status={status} valid={1 if valid else 0} elements={len(track)} source={source}"]
    for k, e in enumerate(track):
        gx, gy, gz = e["g"]
        lines.append(f"{k}\t{e['lat']}\t{e['lon']}\t{e['hemi']}\t{e['speed']}\t{gx:.6f}\t{gy:.6f}\t{gz:.6f}")
    return lines


# ---------------------------------------------------------------- the cases

class Context:
    def __init__(self, args):
        self.vindrel = os.path.abspath(args.vindrel)
        self.maker = args.maker
        self.work = os.path.join(args.work, args.case)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def make(self, rel, seconds=12, no_fix="", log=True, audio=True, size="160x90", fps=5):
        path = os.path.join(self.work, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        cmd = [self.maker, "movie", path, "--seconds", str(seconds), "--size", size, "--fps", str(fps)]
        if no_fix:
            cmd += ["--no-fix", no_fix]
        if log:
            # The log lies in a gps folder two levels above the recording's folder.
            base = os.path.splitext(os.path.basename(path))[0]
            base = base[4:] if ("AMBA" in base or "CADR" in base) else base.split("_", 1)[-1]
            top = os.path.dirname(os.path.dirname(os.path.dirname(path)))
            cmd += ["--log", os.path.join(top, "gps", "gps" + base + ".log")]
        if not audio:
            cmd.append("--no-audio")
        subprocess.run(cmd, check=True)
        return path

    def run(self, *args, env=None, cwd=None):
        return subprocess.run([self.vindrel, *args], capture_output=True, env=env, cwd=cwd)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def compare_dump(ctx, movie, status, env=None, cwd=None, arg=None):
    result = ctx.run("--dump-track", arg or movie, env=env, cwd=cwd)
    check(result.returncode == 0, f"exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    got = result.stdout.decode("utf-8").splitlines()
    want = expected_dump(movie, status)
    for i, (g, w) in enumerate(zip(got, want)):
        check(g == w, f"line {i}: got {g!r}, want {w!r}")
    check(len(got) == len(want), f"{len(got)} lines, want {len(want)}")
    return got


def case_track(ctx):
    """A drive with a tunnel: fixes, no-fix seconds, and the log's rating."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0007.MOV", seconds=15, no_fix="4:9")
    with open(os.path.join(ctx.work, "card", "gps", "gps0007.log")) as f:
        status = log_status(f.read().splitlines())
    got = compare_dump(ctx, movie, status)
    check(got[0].startswith("# status=GpsPresent valid=1 elements="), got[0])
    check(any("\t0\t" in line for line in got[1:]), "the drive starts standing")


def case_no_fix_start(ctx):
    """No fix in the first seconds: the first position is copied back, speeds stay 0."""
    movie = ctx.make("card/DCIM/100MEDIA/clip_start.mov", seconds=10, no_fix="0:4")
    got = compare_dump(ctx, movie, "GpsPresent")
    first = got[1].split("\t")
    check(first[1] != "0.0" and first[3] == "NE", f"back-filled start: {got[1]}")


def case_locale(ctx):
    """Numbers are read and written with '.' under a German locale too."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0001.MOV", seconds=8)
    env = dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8")
    got = compare_dump(ctx, movie, "GpsPresent", env=env)
    check("," not in "".join(got[1:]).replace("\t", ""), "no decimal commas")


def case_relative_and_odd_path(ctx):
    """A relative path is made absolute; blanks, '#', and non-ASCII letters are fine."""
    movie = ctx.make("Fahrt #2 (Köln)/DCIM/100MEDIA/AMBA0002.MOV", seconds=6, log=False)
    rel = os.path.relpath(movie, ctx.work)
    compare_dump(ctx, movie, "NoGpsFile", cwd=ctx.work, arg=rel)


def case_two_tracks(ctx):
    """A movie without the third track plays without GPS: header only, exit 0."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0003.MOV", seconds=4, audio=False, log=False)
    result = ctx.run("--dump-track", movie)
    check(result.returncode == 0, result.stderr)
    check(result.stdout.decode() == "# status=NoGpsFile valid=0 elements=0 source=none\n", result.stdout)


def case_bad_files(ctx):
    """Missing, empty, truncated and non-movie files: one message on stderr, status 1."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0004.MOV", seconds=4, log=False)
    data = open(movie, "rb").read()
    cases = {"missing.mov": None, "empty.mov": b"", "text.mov": b"hello, this is not a movie\n" * 50,
             "half.mov": data[: len(data) // 2], "head.mov": data[:24],
             "random.mov": bytes((i * 7919 + 13) % 256 for i in range(4096))}
    # moov is written last, so cutting the file anywhere loses it.
    for name, content in cases.items():
        path = os.path.join(ctx.work, name)
        if content is not None:
            open(path, "wb").write(content)
        result = ctx.run("--dump-track", path)
        err = result.stderr.decode(errors="replace")
        check(result.returncode == 1, f"{name}: exit {result.returncode}")
        check(result.stdout == b"", f"{name}: printed {result.stdout[:80]!r}")
        check(err.count("\n") == 1 and name in err, f"{name}: stderr {err!r}")
    directory = ctx.run("--dump-track", ctx.work)
    check(directory.returncode == 1, "a folder is not a movie")

    # A damaged GPS track (its media time scale 0) is left out: an empty track, status 0, one
    # message on stderr naming the track.
    damaged = bytearray(data)
    mdhd = damaged.find(b"mdhd", damaged.find(b"mdhd", damaged.find(b"mdhd") + 1) + 1) - 4  # the third track's
    damaged[mdhd + 20:mdhd + 24] = b"\0\0\0\0"
    path = os.path.join(ctx.work, "damaged-gps.mov")
    open(path, "wb").write(damaged)
    result = ctx.run("--dump-track", path)
    err = result.stderr.decode(errors="replace")
    check(result.returncode == 0, f"damaged GPS track: exit {result.returncode}")
    check(result.stdout.decode().startswith("# status=NoGpsFile valid=0 elements=0 source=none\n"),
          f"damaged GPS track: printed {result.stdout[:80]!r}")
    check(err.count("\n") == 1 and "track 3 skipped: malformed: " in err and "time scale 0" in err,
          f"damaged GPS track: stderr {err!r}")



def case_gpx(ctx):
    """The GPX file parses back with one point per positioned element."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0005.MOV", seconds=10, no_fix="0:3")
    dump = ctx.run("--dump-track", movie).stdout.decode().splitlines()[1:]
    out = os.path.join(ctx.work, "track & <name>.gpx")
    result = ctx.run("--export-gpx", movie, out)
    check(result.returncode == 0, result.stderr)
    ns = {"g": "http://www.topografix.com/GPX/1/1",
          "x": "http://www.garmin.com/xmlschemas/TrackPointExtension/v2"}
    root = ET.parse(out).getroot()
    check(root.get("version") == "1.1", "GPX 1.1")
    points = root.findall("g:trk/g:trkseg/g:trkpt", ns)
    positioned = [line.split("\t") for line in dump if float(line.split("\t")[1]) or float(line.split("\t")[2])]
    check(len(points) == len(positioned), f"{len(points)} points for {len(positioned)} positions")
    for p, d in zip(points, positioned):
        check(abs(float(p.get("lat")) - float(d[1])) < 1e-9 and abs(float(p.get("lon")) - float(d[2])) < 1e-9,
              f"point {p.attrib} vs {d}")
        speed = float(p.find("g:extensions/x:TrackPointExtension/x:speed", ns).text)
        check(abs(speed - int(d[4]) / 3.6) < 1e-3, f"speed {speed} for {d[4]} km/h")
    stdout = ctx.run("--export-gpx", movie)
    check(stdout.returncode == 0 and ET.fromstring(stdout.stdout).tag.endswith("gpx"), "GPX on stdout")
    unwritable = ctx.run("--export-gpx", movie, os.path.join(out, "inside-a-file.gpx"))
    check(unwritable.returncode == 1 and unwritable.stderr, "an unwritable target is an error")


def case_options(ctx):
    """--help lists the options; unknown options fail with the usage."""
    help_text = ctx.run("--help")
    check(help_text.returncode == 0, "help exits 0")
    for option in (b"--dump-track", b"--export-gpx", b"--list", b"--trips", b"--events", b"--frame", b"--export"):
        check(option in help_text.stdout, f"{option} listed")
    bad = ctx.run("--no-such-option")
    check(bad.returncode != 0 and b"--dump-track" in bad.stderr, "usage on stderr")
    short = ctx.run("--dump-track")
    check(short.returncode != 0, "a missing FILE is an error")


# ---------------------------------------------------------------- other camera families

START_EPOCH = 1773477000  # the sample tool's second 0 of the drive, UTC


def expected_family_track(truth_lines):
    """The per-second track the truth gives: a second without a fix keeps the last one, the
    seconds before the first fix take its position (not its speed)."""
    track, current = [], None
    for line in truth_lines:
        second, fix, lat, lon, kmh, gx, gy, gz = line.split("\t")
        if fix == "A":
            current = (float(lat), float(lon), float(kmh))
        track.append({"second": int(second), "pos": current, "fix": fix == "A",
                      "g": (float(gx), float(gy), float(gz))})
    first = next((e["pos"] for e in track if e["pos"]), None)
    for e in track:
        if e["pos"] is None and first:
            e["pos"] = (first[0], first[1], 0.0)
    return track


def check_family_dump(got, truth_lines, source, with_g):
    want = expected_family_track(truth_lines)
    head = got[0].split(" ")
    check(head[-1] == f"source={source}", f"{source}: {got[0]}")
    check(head[3] == f"elements={len(want)}", f"{source}: {got[0]}, want {len(want)} elements")
    check(head[1] == "status=GpsPresent", f"{source}: mostly fixes, no log: {got[0]}")
    for line, w in zip(got[1:], want):
        k, lat, lon, hemi, speed, gx, gy, gz = line.split("\t")
        wlat, wlon, wkmh = w["pos"]
        check(abs(float(lat) - wlat) <= 1e-6 and abs(float(lon) - wlon) <= 1e-6, f"{source} {line} vs {w}")
        check(hemi == ("N" if wlat >= 0 else "S") + ("E" if wlon >= 0 else "W"), f"{source} {line}")
        check(abs(int(speed) - wkmh) <= 1, f"{source} speed {line} vs {wkmh:.2f}")
        g = (float(gx), float(gy), float(gz))
        check(all(abs(a - (b if with_g else 0.0)) <= 0.011 for a, b in zip(g, w["g"])), f"{source} g {line} vs {w['g']}")


def tool_families(ctx):
    """(option, source, file name ending) of every family the sample tool writes into a movie."""
    out = subprocess.run([ctx.maker, "families"], check=True, capture_output=True, text=True).stdout
    return [tuple(line.split("\t")) for line in out.splitlines()]


def case_families(ctx):
    """Each camera family: a drive with no-fix seconds and one damaged second, written by the
    sample tool from the formats' layouts and read back; its GPX carries the GPS times."""
    table = [  # tool options, source, with acceleration, file name ending
        (["--gps", "nmea"], "nmea-track", False, ".MOV"),
        (["--gps", "novatek"], "novatek", False, ".MOV"),
        (["--gps", "novatek", "--no-index", "--early-layout"], "novatek", False, ".MOV"),
        # Before its first fix the camera stamps blocks with its own clock; at the switch two
        # blocks read the same second. Every block keeps its second.
        (["--gps", "novatek", "--no-fix", "0:4", "--camera-clock", "4", "--repeat-clock", "5"], "novatek", False,
         ".MOV"),
        # The same clocks in the blocks and records of other families.
        *((["--gps", option, "--no-fix", "0:4", "--camera-clock", "4", "--repeat-clock", "5"], source, True, ".MOV")
          for option, source in (("xor-text", "xor-text"), ("vantrue-nmea", "vantrue-nmea"), ("nextbase", "nextbase"),
                                 ("garmin-uuid", "garmin"))),
        (["--gps", "blackvue"], "blackvue", True, ".MOV"),
        (["--gps", "gpmf"], "gpmf", True, ".MOV"),
        (["--gps", "none", "--nmea-log"], "nmea-log", False, ".MOV"),
    ]
    # The families of tools/samples/ write their truth as the file holds it, g values included.
    builtin = {"native", "nmea", "novatek", "blackvue", "gpmf"}
    table += [(["--gps", option], source, True, suffix) for option, source, suffix in tool_families(ctx)
              if option not in builtin]
    for i, (options, source, with_g, suffix) in enumerate(table):
        movie = os.path.join(ctx.work, f"family{i}", "FILE0001" + suffix)
        truth = movie + ".truth"
        os.makedirs(os.path.dirname(movie))
        subprocess.run([ctx.maker, "movie", movie, "--seconds", "12", "--offset", "108", "--size", "160x90",
                        "--fps", "5", "--no-fix", "3:5", "--spoil", "8", "--truth", truth, *options], check=True)
        result = ctx.run("--dump-track", movie)
        check(result.returncode == 0, f"{source}: exit {result.returncode}")
        truth_lines = open(truth).read().splitlines()
        got = result.stdout.decode().splitlines()
        check_family_dump(got, truth_lines, source, with_g)
        listed = ctx.run("--list", os.path.dirname(movie)).stdout.decode().split("\t")
        check(listed[1] == "GpsPresent", f"{source}: --list says {listed[1]}, the window rates it by its fixes")

        gpx = ET.fromstring(ctx.run("--export-gpx", movie).stdout)
        ns = {"g": "http://www.topografix.com/GPX/1/1"}
        points = gpx.findall("g:trk/g:trkseg/g:trkpt", ns)
        check(len(points) == len(got) - 1, f"{source}: {len(points)} GPX points")
        fixes = [int(line.split("\t")[0]) for line in truth_lines if line.split("\t")[1] == "A"]
        timed = [p.find("g:time", ns).text for p in points if p.find("g:time", ns) is not None]
        if options[1] in TIMELESS_FAMILIES:
            continue
        check(len(timed) == len(fixes), f"{source}: {len(timed)} times for {len(fixes)} fixes")
        first = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(START_EPOCH + fixes[0]))
        check(timed[0] == first, f"{source}: first time {timed[0]}, want {first}")


# The sample tool's --gps choices whose data carries no UTC time of day: their GPX points have none.
# Kenwood's clock is the camera's local time.
TIMELESS_FAMILIES = {"70mai", "70mai-box", "garmin", "kenwood-udta", "kenwood-trailer"}


def case_family_claims(ctx):
    """No family claims another's data: in each family's recording, only that family finds GPS."""
    for i, (option, source, suffix) in enumerate(tool_families(ctx)):
        movie = os.path.join(ctx.work, f"claims{i}" + suffix)
        subprocess.run([ctx.maker, "movie", movie, "--seconds", "4", "--size", "160x90", "--fps", "5", "--gps", option],
                       check=True)
        result = ctx.run("--families", movie)
        found = [line.split("\t")[0] for line in result.stdout.decode().splitlines()]
        check(result.returncode == 0 and found == [source], f"--gps {option}: families {found}, want [{source}]")


def case_family_order(ctx):
    """Two families in one recording: the earlier in the order wins; none at all gives none. Without
    a log the status comes from the fixes of another family (1 of 5 seconds is enough),
    never from the native track's."""
    table = [  # tool options, first line of the dump
        (["--gps", "native", "--nmea-log"], "# status=NoGpsFile valid=1 elements=4 source=native"),
        (["--gps", "nmea", "--nmea-log"], "# status=GpsPresent valid=1 elements=5 source=nmea-track"),
        (["--gps", "novatek", "--nmea-log"], "# status=GpsPresent valid=1 elements=5 source=novatek"),
        (["--gps", "gpmf", "--nmea-log"], "# status=GpsPresent valid=1 elements=5 source=gpmf"),
        (["--gps", "blackvue", "--no-fix", "1:5"], "# status=GpsPresent valid=1 elements=5 source=blackvue"),
        (["--gps", "blackvue", "--no-fix", "0:5"], "# status=NoGpsInfo valid=1 elements=5 source=blackvue"),
        (["--gps", "none"], "# status=NoGpsFile valid=0 elements=0 source=none"),
    ]
    for i, (options, want) in enumerate(table):
        movie = os.path.join(ctx.work, f"order{i}.mov")
        subprocess.run([ctx.maker, "movie", movie, "--seconds", "5", "--size", "160x90", "--fps", "5", *options],
                       check=True)
        result = ctx.run("--dump-track", movie)
        head = result.stdout.decode().splitlines()[0]
        check(result.returncode == 0 and head == want, f"{options}: {head}, want {want}")


def case_sidecar_names(ctx):
    """A file beside the movie carries its GPS when its name is the movie's, or the movie's less a
    trailing channel letter (one log for the front and rear files of a two-channel camera)."""
    table = [  # movie, file beside it, the source it gives
        ("20260718_070333_NF.mp4", "20260718_070333_N.gps", "blackvue"),
        ("20260718_070333_NR.mp4", "20260718_070333_N.nmea", "nmea-log"),
        ("2026_0314_083000_0012F.MP4", "2026_0314_083000_0012F.NMEA", "nmea-log"),
        ("20260718_070333_NF.mp4", "20260718_070333_E.gps", "none"),
        ("20260718_070333_NF.mp4", "20260718_070333_NR.gps", "none"),
    ]
    for i, (name, side, source) in enumerate(table):
        folder = os.path.join(ctx.work, f"side{i}")
        os.makedirs(folder)
        movie = os.path.join(folder, name)
        subprocess.run([ctx.maker, "movie", movie, "--seconds", "3", "--size", "160x90", "--fps", "5", "--gps", "none",
                        "--nmea-log"], check=True)
        log = os.path.splitext(movie)[0] + ".nmea"
        sentences = open(log).read().split()
        os.remove(log)
        with open(os.path.join(folder, side), "w") as f:
            if side.endswith(".gps"):  # BlackVue's lines: the camera's clock in ms, then the sentence
                f.write("".join(f"[{(START_EPOCH + k // 2) * 1000}]{s}\n" for k, s in enumerate(sentences)))
            else:
                f.write("\r\n".join(sentences) + "\r\n")
        head = ctx.run("--dump-track", movie).stdout.decode().splitlines()[0]
        check(head.endswith(f"source={source}"), f"{name} beside {side}: {head}")


# ---------------------------------------------------------------- channel sets

def case_channels(ctx):
    """--list on a card of two and three channels: a line a moment, its front file, its channels, the
    status of the channel with GPS or a log, trips counting each moment once from its GPS channel."""
    card = os.path.join(ctx.work, "card", "DCIM", "100MEDIA")
    t0 = 1773477000

    def movie(rel, when, gps, offset=0):
        path = os.path.join(card, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([ctx.maker, "movie", path, "--seconds", "6", "--offset", str(offset), "--size", "160x90",
                        "--fps", "5", "--gps", gps], check=True)
        os.utime(path, (when, when))

    # The rear file is closed a second before the front: listed alone, it would come first.
    movie("2026_0314_083000_0000F.MP4", t0 + 6, "nmea", 0)
    movie("2026_0314_083000_0000R.MP4", t0 + 5, "none")
    for letter, folder in (("F", "Front"), ("R", "Rear"), ("I", "interior")):
        movie(f"{folder}/2026_0314_083006_0001.MP4", t0 + 12 - (letter != "F"), "nmea" if letter == "F" else "none", 6)
    # GPS only in the rear file, at second 300 of the drive, about 2 km from where the set before
    # ends (the records read 22.5694 N 113.9336 E there, 22.5850 N 113.9220 E at second 12).
    movie("2026_0314_083012_0002F.MP4", t0 + 18, "none")
    movie("2026_0314_083012_0002R.MP4", t0 + 18, "nmea", 300)
    # No GPS in the movies' own families to rate; the log beside the rear file rates the set.
    movie("2026_0314_083018_0003F.MP4", t0 + 24, "native", 306)
    movie("2026_0314_083018_0003R.MP4", t0 + 24, "none")
    with open(os.path.join(card, "gps0314_083018_0003R.log"), "w") as f:
        f.write("V\n" * 9 + "A\n")
    # Two pictures in one movie: two channels of one file.
    dual = os.path.join(card, "DUAL0005.MP4")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=5:duration=2",
                    "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=5:duration=2", "-map", "0:v", "-map", "1:v",
                    "-c:v", "mpeg4", dual], check=True)
    os.utime(dual, (t0 + 9000, t0 + 9000))

    result = ctx.run("--list", card)
    check(result.returncode == 0, result.stderr)
    got = [tuple(line.split("\t")[1:]) for line in result.stdout.decode().splitlines()]
    want = [(status, os.path.join(card, rel), trip, channels) for status, rel, trip, channels in [
        ("GpsPresent", "2026_0314_083000_0000F.MP4", "1", "F,R"),
        ("GpsPresent", "Front/2026_0314_083006_0001.MP4", "1", "F,R,I"),
        ("GpsPresent", "2026_0314_083012_0002F.MP4", "2", "F,R"),
        ("NoGpsInfo", "2026_0314_083018_0003F.MP4", "2", "F,R"),
        ("NoGpsFile", "DUAL0005.MP4", "3", "F,R"),
    ]]
    check(got == want, f"got {got}")


# ---------------------------------------------------------------- trips

def case_trips(ctx):
    """--trips: one line a trip; distance, top speed and times worked out here from the records
    (decoded by the reference above), events as --events counts them; the catalogue is filled in
    XDG_CACHE_HOME and a second run from it prints the same."""
    card = os.path.join(ctx.work, "card", "DCIM", "100MEDIA")
    os.makedirs(card)
    t0 = 1773477000
    # (name, offset into the drive, no-fix seconds, file time): three minutes of one drive, then
    # a recording an hour later.
    plan = [("AMBA0001.MOV", 0, "", t0 + 10), ("AMBA0002.MOV", 10, "3:6", t0 + 20),
            ("AMBA0003.MOV", 20, "", t0 + 30), ("AMBA0004.MOV", 300, "", t0 + 3600)]
    for name, offset, no_fix, when in plan:
        path = os.path.join(card, name)
        cmd = [ctx.maker, "movie", path, "--seconds", "10", "--offset", str(offset), "--size", "160x90",
               "--fps", "5"]
        subprocess.run(cmd + (["--no-fix", no_fix] if no_fix else []), check=True)
        os.utime(path, (when, when))
    config = os.path.join(ctx.work, "config", "Vindrel")
    os.makedirs(config)
    with open(os.path.join(config, "Vindrel.conf"), "w") as f:
        f.write("[events]\nthreshold=0.1\n")  # low enough for the drive's turns to count
    env = dict(os.environ, TZ="Europe/Berlin", XDG_CACHE_HOME=os.path.join(ctx.work, "cache"),
               XDG_CONFIG_HOME=os.path.join(ctx.work, "config"))

    def haversine_km(a, b):
        r = 6371.0088  # the Earth's mean radius (IUGG)
        p1, p2 = math.radians(a[0]), math.radians(b[0])
        h = math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(math.radians(b[1] - a[1]) / 2) ** 2
        return 2 * r * math.asin(math.sqrt(h))

    os.environ["TZ"] = "Europe/Berlin"
    time.tzset()
    want = []
    for number, members in ((1, plan[:3]), (2, plan[3:])):
        fixes, top, events = [], 0, 0
        for name, *_ in members:
            path = os.path.join(card, name)
            for e in reference_track(reference_texts(path)[1]):
                if e["lat"] != "0.0":
                    fixes.append((float(e["lat"]), float(e["lon"])))
                    top = max(top, e["speed"])
            events += len(ctx.run("--events", path, env=env).stdout.splitlines())
        km = sum(haversine_km(a, b) for a, b in zip(fixes, fixes[1:]))
        start, end = members[0][3] - 10, members[-1][3]
        clock = lambda t: time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(t))
        want.append([str(number), os.path.join(card, members[0][0]), os.path.join(card, members[-1][0]),
                     clock(start), clock(end), str(end - start), f"{km:.3f}", str(top), str(events)])
    check(want[0][8] != "0", "the drive has events at this threshold")

    for run in ("first", "from the catalogue"):
        result = ctx.run("--trips", card, env=env)
        check(result.returncode == 0, f"{run}: {result.stderr}")
        got = [line.split("\t") for line in result.stdout.decode().splitlines()]
        check(got == want, f"{run}: got {got}, want {want}")
        check(os.path.isfile(os.path.join(ctx.work, "cache", "Vindrel", "catalogue.sqlite")), "catalogue written")
    missing = ctx.run("--trips", os.path.join(ctx.work, "no such folder"), env=env)
    check(missing.returncode == 1 and missing.stderr, "a folder that cannot be read")


# ---------------------------------------------------------------- clip export

def key_frame_times(movie):
    """Presentation times of the video's key frames, read by ffprobe."""
    packets = json.loads(subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,flags",
         "-of", "json", movie], check=True, capture_output=True, text=True).stdout)["packets"]
    return sorted(float(p["pts_time"]) for p in packets if "K" in p["flags"])


def frame_md5(movie, at=None):
    """MD5 of one decoded picture: the first, or the one shown at `at` seconds."""
    cmd = ["ffmpeg", "-v", "error"] + (["-ss", f"{at:.3f}"] if at is not None else []) + [
        "-i", movie, "-map", "0:v:0", "-frames:v", "1", "-f", "md5", "-"]
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout.strip()


def video_duration(movie):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=duration", "-of", "csv=p=0", movie], check=True, capture_output=True, text=True)
    return float(out.stdout.strip())


def sha(path):
    import hashlib
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def case_export(ctx):
    """Lossless: from the key frame at or before FROM, the source's GPS from that second on as the
    third track, the GPX points beside it; every refusal leaves nothing and the source as it was."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0011.MOV", seconds=20, no_fix="0:3")
    source_hash = sha(movie)
    keys = key_frame_times(movie)
    source_dump = ctx.run("--dump-track", movie).stdout.decode().splitlines()[1:]
    out_dir = os.path.join(ctx.work, "clips")
    os.makedirs(out_dir)
    for start, end in ((5.5, 12.0), (0.0, 4.2)):
        clip = os.path.join(out_dir, f"clip {start}.mp4")
        result = ctx.run("--export", movie, f"{start}", f"{end}", clip)
        check(result.returncode == 0, f"export {start}: {result.stderr.decode(errors='replace')}")
        key = max(k for k in keys if k <= start + 1e-6)
        check(frame_md5(clip) == frame_md5(movie, key), f"{start}: the clip starts at the key frame {key}")
        # The copy ends with the frames the last ones before TO need: up to three more.
        check(-1e-3 <= video_duration(clip) - (end - key) <= 3 / 5 + 1e-3, f"{start}: length {video_duration(clip)}")
        first = int(math.floor(key))
        dump = ctx.run("--dump-track", clip).stdout.decode().splitlines()
        # GpsPresent: the player's log beside the clip rates it, so the clip opened on its own
        # shows its route.
        check(dump[0].startswith("# status=GpsPresent ") and " valid=1 " in dump[0] and dump[0].endswith("source=native"),
              dump[0])
        got = [line.split("\t", 1)[1] for line in dump[1:]]
        want = [line.split("\t", 1)[1] for line in source_dump[first:first + len(got)]]
        check(len(got) >= int(end - key) - 1 and got == want, f"{start}: clip track {got[:3]} vs {want[:3]}")
        ns = {"g": "http://www.topografix.com/GPX/1/1"}
        points = ET.parse(os.path.splitext(clip)[0] + ".gpx").getroot().findall("g:trk/g:trkseg/g:trkpt", ns)
        seconds = source_dump[first:first + math.ceil(end - key - 1e-6)]
        check([(float(p.get("lat")), float(p.get("lon"))) for p in points] ==
              [(float(d.split("\t")[1]), float(d.split("\t")[2])) for d in seconds], f"{start}: GPX points")

    half = os.path.join(ctx.work, "cut.MOV")
    open(half, "wb").write(open(movie, "rb").read()[: os.path.getsize(movie) // 2])
    # With its index first, a cut file still opens: its pictures end early.
    indexed = os.path.join(ctx.work, "indexed.MOV")
    subprocess.run(["ffmpeg", "-v", "error", "-i", movie, "-map", "0", "-c", "copy", "-movflags", "+faststart",
                    "-f", "mov", indexed], check=True)
    cut_media = os.path.join(ctx.work, "cut-media.MOV")
    open(cut_media, "wb").write(open(indexed, "rb").read()[: os.path.getsize(indexed) * 6 // 10])
    taken = os.path.join(out_dir, "taken.mp4")
    open(taken, "w").write("mine")
    open(os.path.join(out_dir, "taken-gpx.gpx"), "w").write("mine")
    open(os.path.join(out_dir, "gpstaken-log.log"), "w").write("mine")
    refusals = [  # (what, FILE, FROM, TO, OUT name, words of the message)
        ("existing clip", movie, "1", "3", "taken.mp4", "exists"),
        ("existing GPX", movie, "1", "3", "taken-gpx.mp4", "exists"),
        ("existing log", movie, "1", "3", "taken-log.mp4", "exists"),
        ("empty range", movie, "4", "4", "empty.mp4", "empty"),
        ("reversed range", movie, "8", "3", "reversed.mp4", "empty"),
        ("past the end", movie, "15", "25", "late.mp4", "not inside"),
        ("before the start", movie, "-2", "3", "early.mp4", "not inside"),
        ("not a number", movie, "1,5", "3", "comma.mp4", "seconds"),
        ("cut file", half, "1", "3", "cut.mp4", "cut off"),
        ("cut media", cut_media, "1", "18", "cut-media.mp4", "cut off"),
        ("no such folder", movie, "1", "3", "missing/clip.mp4", "cannot be written"),
    ]
    before = sorted(os.listdir(out_dir))
    for what, src, start, end, name, words in refusals:
        result = ctx.run("--export", src, start, end, os.path.join(out_dir, name))
        err = result.stderr.decode(errors="replace")
        check(result.returncode == 1 and err.count("\n") == 1 and words in err, f"{what}: {result.returncode} {err!r}")
        check(sorted(os.listdir(out_dir)) == before, f"{what}: left {sorted(os.listdir(out_dir))}")
    check(open(taken).read() == "mine", "an existing clip is not touched")
    check(sha(movie) == source_hash, "the source is only read")


def case_export_kill(ctx):
    """A kill in the middle of an overlay export leaves nothing in the target folder."""
    movie = ctx.make("card/DCIM/100MEDIA/AMBA0012.MOV", seconds=40, log=False, size="1280x720", fps=25)
    out_dir = os.path.join(ctx.work, "clips")
    os.makedirs(out_dir)
    proc = subprocess.Popen([ctx.vindrel, "--export", movie, "1", "39", os.path.join(out_dir, "clip.mp4"),
                             "--overlay"])
    time.sleep(1.0)
    check(proc.poll() is None, "the export ended before the kill")
    proc.kill()
    proc.wait()
    check(os.listdir(out_dir) == [], f"left behind: {os.listdir(out_dir)}")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vindrel", required=True)
    parser.add_argument("--maker", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    if not shutil.which("ffmpeg") or not shutil.which("ffprobe"):
        print("SKIP: the ffmpeg tools are missing")
        return 77
    CASES[args.case](Context(args))
    print(f"{args.case}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
