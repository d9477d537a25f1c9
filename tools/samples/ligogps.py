"""LigoGPS: a block "LIGOGPSINFO\\0", 4 flag bytes, 4 more, then 0x84-byte records "####", the
length of what follows (32-bit little-endian) and the text in its byte encoding: each steering
byte with bits 5-7 set (0xC0 and up) gives four bytes from the next four, its low bits filling
the bits the four leave clear, each then XORed with 0x20 (the fourth only before its bits 4-5
go in); a steering byte of 0 to 0x1F gives one byte, its bits 0, 1 and 4 filling the next one's.
The text is a 4-byte counter, then "YYYY/MM/DD hh:mm:ss N:lat E:lon speed km/h x:.. y:.. z:..".
Flags 0x00000001 mean the coordinates are as they are and the speed in knots; other flags mean
they are fuzzed: the tens of degrees stay, the remainders swap places divided by 1.524855137
(the speed is then km/h divided by 1.85407333). Three places:

  ligogps-ssmd     one block a second in the samples of an 'ssmd' track, fuzzed
  ligogps-ts       one block a second in PES packets (private stream 1, with a presentation
                   time) on PID 0x300, listed in the program map table as private data (type 6),
                   fuzzed
  ligogps-trailer  one block of every record in a 'skip' box at the end of the file, after the
                   movie box, the box ending in "&&&&" and its size (32-bit)
"""

import math
import struct
import time

from . import _shared
from . import _ts
from . import family

SCALE = 1.524855137
FUZZED_SPEED = 1.85407333
PID = 0x300


def encode(plain):
    out = bytearray()
    i = 0
    while len(plain) - i >= 4:
        c = [b ^ 0x20 for b in plain[i:i + 3]]
        d = plain[i + 3]
        steer = 0xC0 | (c[0] & 0x01) | (c[1] & 0x02) | (c[2] & 0x0C) | (d & 0x30)
        out += bytes([steer, c[0] & ~0x01 & 0xFF, c[1] & ~0x02 & 0xFF, c[2] & ~0x0C & 0xFF, (d & ~0x30 & 0xFF) ^ 0x20])
        i += 4
    for b in plain[i:]:
        out += bytes([b & 0x13, b & ~0x13 & 0xFF])
    return bytes(out)


def fuzz(lat, lon):
    """The fuzzed pair for a position (absolute values)."""
    a10, b10 = math.floor(lat / 10) * 10, math.floor(lon / 10) * 10
    return a10 + (lon - b10) / SCALE, b10 + (lat - a10) / SCALE


def unfuzz(flat, flon):
    a10, b10 = math.trunc(flat / 10) * 10, math.trunc(flon / 10) * 10
    return a10 + (flon - b10) * SCALE, b10 + (flat - a10) * SCALE


def text(k, state, fix, fuzzed, clock):
    second, lat, lon, kmh, gx, gy, gz = state
    when = time.strftime("%Y/%m/%d %H:%M:%S", clock)
    accel = f"x:{gx:.3f} y:{gy:.3f} z:{gz:.3f}"
    if not fix:
        return f"{when} ?:0.000000 ?:0.000000 0.00 km/h {accel}"
    a, b = (fuzz(abs(lat), abs(lon)) if fuzzed else (abs(lat), abs(lon)))
    speed = kmh / (FUZZED_SPEED if fuzzed else 1.852)
    return (f"{when} {'N' if lat >= 0 else 'S'}:{a:.6f} {'E' if lon >= 0 else 'W'}:{b:.6f} {speed:.2f} km/h "
            f"{accel}")


def record(k, state, fix, fuzzed, spoiled, clock):
    coded = encode(struct.pack("<I", k) + text(k, state, fix, fuzzed, clock).encode("ascii"))
    assert len(coded) <= 0x84 - 8
    # A damaged record: a length too short to hold the counter.
    body = b"####" + struct.pack("<I", 3 if spoiled else len(coded)) + coded
    return body.ljust(0x84, b"\0")


def block(records, fuzzed):
    return b"LIGOGPSINFO\0" + struct.pack(">I", 5 if fuzzed else 1) + b"\0" * 4 + b"".join(records)


class LigoGps:
    source = "ligogps"
    fuzzed = True

    def records(self, recs, spoil, kit, clock):
        self.spoiled = recs[spoil][0][0] if spoil is not None else None
        return [record(k, state, fix, self.fuzzed, spoil == k, clock(k, state[0]))
                for k, (state, fix, _) in enumerate(recs)]

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        if fix:
            # What the text holds, read back the way the layout defines.
            fields = text(0, state, True, self.fuzzed, time.gmtime(0)).split()
            a, b, speed = float(fields[2][2:]), float(fields[3][2:]), float(fields[4])
            if self.fuzzed:
                a, b = unfuzz(a, b)
            lat, lon = math.copysign(a, lat), math.copysign(b, lon)
            kmh = speed * (FUZZED_SPEED if self.fuzzed else 1.852)
        if second == self.spoiled:
            return lat, lon, kmh, 0.0, 0.0, 0.0
        return lat, lon, kmh, round(gx, 3), round(gy, 3), round(gz, 3)


@family("ligogps-ssmd")
class LigoGpsTrack(LigoGps):
    def after(self, path, recs, spoil, kit):
        blocks = [block([r], True) for r in self.records(recs, spoil, kit, lambda k, s: kit.utc(s))]
        _shared.add_track(path, kit, b"meta", b"ssmd", blocks, [1000] * len(blocks), handler_name=b"LigoGPS")


@family("ligogps-ts")
class LigoGpsStream(LigoGps):
    container = "mpegts"

    def after(self, path, recs, spoil, kit):
        pkts = _ts.list_stream(_ts.packets(open(path, "rb").read()), PID, 0x06)
        start = _ts.first_pts(pkts)
        groups, counter = [], 0
        for k, r in enumerate(self.records(recs, spoil, kit, lambda k, s: kit.utc(s))):
            cut, counter = _ts.cut(PID, _ts.pes(0xBD, block([r], True), start + k * 90000), counter)
            groups.append(cut)
        open(path, "wb").write(b"".join(_ts.spread(pkts, groups)))


@family("ligogps-trailer")
class LigoGpsTrailer(LigoGps):
    fuzzed = False

    def after(self, path, recs, spoil, kit):
        body = block(self.records(recs, spoil, kit, kit.block_clock), False)
        size = 8 + len(body) + 8
        trailer = kit.box(b"skip", body + b"&&&&" + struct.pack(">I", size))
        assert len(trailer) == size
        with open(path, "ab") as f:
            f.write(trailer)
