"""GPS records in an 'ssmd' track (SigmaStar camera chips), one a second, little-endian:
latitude and longitude as ddmm.mmmm (64-bit floats), 4 bytes, the speed in knots (16-bit), the
UTC date and time (six bytes, the year less 2000 first), 4 status bytes (ff 01 01 00 with a fix,
ff 00 ff ff without, when the latitude is 4294967295). Two families:

  rove       32-byte records, each followed half a second later by a 12-byte sample of the
             acceleration in g (three 32-bit floats)
  sigmastar  40-byte records: the same fields, then 8 bytes
"""

import struct

from . import _shared
from . import family

NO_FIX = 4294967295.0


def record(state, fix, spoiled, kit, size):
    second, lat, lon, kmh = state[:4]
    t = kit.utc(second)
    month = 13 if spoiled else t.tm_mon
    when = bytes([t.tm_year - 2000, month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec])
    if fix:
        head = struct.pack("<dd", kit.math.copysign(kit.nmea_number(lat), lat),
                           kit.math.copysign(kit.nmea_number(lon), lon))
        body = head + b"\0" * 4 + struct.pack("<H", round(kmh / 1.852)) + when + b"\xff\x01\x01\x00"
    else:
        body = struct.pack("<dd", NO_FIX, 0) + b"\0" * 4 + struct.pack("<H", 0) + when + b"\xff\x00\xff\xff"
    return body.ljust(size, b"\0")


class SsmdGps:
    size = 32
    accel = False

    def after(self, path, recs, spoil, kit):
        self.spoiled = recs[spoil][0][0] if spoil is not None else None
        samples = []
        for k, (state, fix, _) in enumerate(recs):
            r = record(state, fix, spoil == k, kit, self.size)
            if self.accel:
                samples += [(r, 500), (struct.pack("<3f", *state[4:7]), 500)]
            else:
                samples.append((r, 1000))
        _shared.add_track(path, kit, b"meta", b"ssmd", [s for s, _ in samples], [d for _, d in samples],
                          handler_name=b"SigmaStar")

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        lat = kit.math.copysign(kit.degrees(kit.nmea_number(lat)), lat)
        lon = kit.math.copysign(kit.degrees(kit.nmea_number(lon)), lon)
        g = tuple(kit.float32(v) for v in (gx, gy, gz)) if self.accel else (0.0, 0.0, 0.0)
        return (lat, lon, round(kmh / 1.852) * 1.852) + g


@family("rove")
class Rove(SsmdGps):
    accel = True


@family("sigmastar")
class SigmaStar(SsmdGps):
    size = 40
