"""The 'gps0' box at the top of the file (before the movie box), one record a second:

  gps0      32-byte records, little-endian: latitude and longitude as ddmm.mmmm (64-bit floats,
            zero without a fix), altitude (32-bit), speed in km/h (16-bit), the UTC date and time
            (six bytes, the year less 2000 first), the course / 2 and three bytes; beside it a
            'gsen' box of five readings a second, three signed bytes each in 1/16 g
  gps0-xor  311-byte records of text (Lamax): a 2-byte counter, then every byte XORed with 0xAA:
            "XKZD", two bytes 0xFE, "YYYYMMDDhhmmss" (UTC), a byte, a 15-byte label, "N" or "S"
            and the latitude as 2 digits of degrees and 6 of minutes x 10000, "E" or "W" and the
            longitude (3 and 6 digits), the altitude "+0012", the speed in km/h (3 digits), the
            acceleration as signed 3-digit numbers in 1/100 g, then zeros
"""

import struct
import time

from . import _shared
from . import family




def from_text(digits, degree_digits):
    return int(digits[:degree_digits]) + int(digits[degree_digits:]) / 600000


@family("gps0")
class Gps0:
    def after(self, path, recs, spoil, kit):
        records, readings = b"", b""
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            t = kit.block_clock(k, second)
            month = 13 if spoil == k else t.tm_mon
            position = (kit.math.copysign(kit.nmea_number(lat), lat), kit.math.copysign(kit.nmea_number(lon), lon))
            records += struct.pack("<ddiH", *(position if fix else (0.0, 0.0)), 12, round(kmh) if fix else 0)
            records += bytes([t.tm_year - 2000, month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 17, 1, 1, 0])
            # The first reading of the second is the state's; the others are off by a quarter g.
            first = [round(v * 16) for v in (gx, gy, gz)]
            readings += struct.pack("<3b", *first) + struct.pack("<3b", *(v + 4 for v in first)) * 4
        _shared.insert_before_moov(path, kit.box(b"gps0", records) + kit.box(b"gsen", readings), kit)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        return (kit.math.copysign(kit.degrees(kit.nmea_number(lat)), lat),
                kit.math.copysign(kit.degrees(kit.nmea_number(lon)), lon), round(kmh)) + \
            tuple(round(v * 16) / 16 for v in (gx, gy, gz))


@family("gps0-xor")
class Gps0Xor:
    source = "gps0"

    def after(self, path, recs, spoil, kit):
        self.spoiled = recs[spoil][0][0] if spoil is not None else None
        records = b""
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            when = time.strftime("%Y%m%d%H%M%S", kit.block_clock(k, second)).encode()
            if spoil == k:
                when = when[:4] + b"1X" + when[6:]
            text = b"XKZD\xfe\xfe" + when + b"\x0c" + b"SAMPLE".ljust(15, b"\0")
            if fix:
                text += (b"N" if lat >= 0 else b"S") + _shared.ddmm(lat, 2, 4)[0].encode()
                text += (b"E" if lon >= 0 else b"W") + _shared.ddmm(lon, 3, 4)[0].encode()
            else:
                text += b"\0" * 19
            text += b"+0012" + (f"{round(kmh):03d}".encode() if fix else b"000")
            text += "".join(f"{round(v * 100):+04d}" for v in (gx, gy, gz)).encode()
            records += struct.pack(">H", k) + bytes(c ^ 0xAA for c in text.ljust(309, b"\0"))
        _shared.insert_before_moov(path, kit.box(b"gps0", records), kit)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        lat = kit.math.copysign(from_text(_shared.ddmm(lat, 2, 4)[0], 2), lat)
        lon = kit.math.copysign(from_text(_shared.ddmm(lon, 3, 4)[0], 3), lon)
        if second == self.spoiled:
            return lat, lon, round(kmh), 0.0, 0.0, 0.0
        return (lat, lon, round(kmh)) + tuple(round(v * 100) / 100 for v in (gx, gy, gz))
