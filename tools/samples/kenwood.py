"""Kenwood, one record a second, the date and time the camera's own (written here as UTC):

  kenwood-udta     a 'udta' box at the top of the file (before the movie box): "VIDEO" and 22
                   'U's, then each record behind two bytes 0xFE: "YYYYMMDDhhmmss", ".", the same
                   again, a byte 0x03, "N" and the latitude in ddmm x 10000 (8 digits), "E" and
                   the longitude (9 digits), the altitude "+0012", the speed in km/h (3 digits),
                   the acceleration as signed numbers in 1/1000 g; "V" instead of the position
                   without a fix
  kenwood-trailer  after the movie box: 22 'C's, then 121-byte records "GPSDATA--",
                   "YYYYMMDDhhmmss" and seven 14-character fields: latitude and longitude in
                   decimal degrees behind their hemisphere letter, the speed in km/h, a field of
                   zeros, and x, y, z in g
"""

import struct
import time

from . import _shared
from . import family




def field(value, letter=""):
    """A number in 14 characters, the hemisphere letter (if any) first."""
    width = 14 - len(letter)
    whole = len(str(int(abs(value)))) + (1 if value < 0 else 0)
    return letter + f"{value:.{width - whole - 1}f}"


class Kenwood:
    source = "kenwood"

    def spoiled_at(self, recs, spoil):
        self.spoiled = recs[spoil][0][0] if spoil is not None else None


@family("kenwood-udta")
class KenwoodUdta(Kenwood):
    def after(self, path, recs, spoil, kit):
        self.spoiled_at(recs, spoil)
        body = b"VIDEO" + b"U" * 22
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            when = time.strftime("%Y%m%d%H%M%S", kit.block_clock(k, second))
            if spoil == k:
                when = when[:4] + "13" + when[6:]
            record = f"{when}.{when}\x03"
            if fix:
                record += f"{'N' if lat >= 0 else 'S'}{_shared.ddmm(lat, 2, 4)[0]}{'E' if lon >= 0 else 'W'}"
                record += f"{_shared.ddmm(lon, 3, 4)[0]}+0012{round(kmh):03d}"
                record += "".join(f"{round(v * 1000):+04d}" for v in (gx, gy, gz))
            else:
                record += "V"
            body += b"\xfe\xfe" + record.encode("latin-1")
        _shared.insert_before_moov(path, kit.box(b"udta", body), kit)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        lat = kit.math.copysign(kit.degrees(int(_shared.ddmm(lat, 2, 4)[0]) / 1e4), lat)
        lon = kit.math.copysign(kit.degrees(int(_shared.ddmm(lon, 3, 4)[0]) / 1e4), lon)
        g = tuple(round(v * 1000) / 1000 for v in (gx, gy, gz)) if fix and second != self.spoiled else (0.0,) * 3
        return (lat, lon, round(kmh)) + g


@family("kenwood-trailer")
class KenwoodTrailer(Kenwood):
    def after(self, path, recs, spoil, kit):
        self.spoiled_at(recs, spoil)
        trailer = b"C" * 22
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            when = time.strftime("%Y%m%d%H%M%S", kit.block_clock(k, second))
            if spoil == k:
                when = when[:4] + "13" + when[6:]
            if fix:
                fields = [field(abs(lat), "N" if lat >= 0 else "S"), field(abs(lon), "E" if lon >= 0 else "W"),
                          field(kmh)]
            else:
                fields = [field(0.0), field(0.0), field(0.0)]
            fields += [field(0.0)] + [field(v) for v in (gx, gy, gz)]
            record = ("GPSDATA--" + when + "".join(fields)).encode("ascii")
            assert len(record) == 121 and all(len(f) == 14 for f in fields)
            trailer += record
        with open(path, "ab") as f:
            f.write(trailer)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        lat = kit.math.copysign(float(field(abs(lat), "N")[1:]), lat)
        lon = kit.math.copysign(float(field(abs(lon), "E")[1:]), lon)
        g = (0.0,) * 3 if second == self.spoiled else tuple(float(field(v)) for v in (gx, gy, gz))
        return (lat, lon, float(field(kmh))) + g
