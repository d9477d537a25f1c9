"""Novatek cameras that record transport streams: the GPS struct of the Novatek blocks as the
payload of PES packets (private stream 2, no presentation time) on PID 0x300, which the program
map table does not list. Fields, little-endian: hour, minute, second, year less 2000, month, day
(32-bit), status 'A'/'V', the hemisphere letters and a zero byte, latitude and longitude as
ddmm.mmmm, speed in knots and course (32-bit floats), then x, y, z in 1/256 g (32-bit). Every
other packet has the 164 bytes some cameras put in front of the struct, so it spans two
transport packets."""

import struct

from . import _ts
from . import family

PID = 0x300


@family("novatek-ts")
class NovatekTs:
    container = "mpegts"

    def after(self, path, recs, spoil, kit):
        self.spoiled = recs[spoil][0][0] if spoil is not None else None
        groups, counter = [], 0
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            t = kit.block_clock(k, second)
            month = 13 if spoil == k else t.tm_mon
            body = struct.pack("<6I", t.tm_hour, t.tm_min, t.tm_sec, t.tm_year - 2000, month, t.tm_mday)
            if fix:
                body += b"A" + (b"N" if lat >= 0 else b"S") + (b"E" if lon >= 0 else b"W") + b"\0"
                body += struct.pack("<4f", kit.nmea_number(lat), kit.nmea_number(lon), kmh / 1.852, 35.0)
            else:
                body += b"V\0\0\0" + struct.pack("<4f", 0, 0, 0, 0)
            body += struct.pack("<3i", *(round(v * 256) for v in (gx, gy, gz)))
            if k % 2:
                body = b"\x01\x00\xff\x00" + b"SAMPLE CAMERA".ljust(160, b"\0") + body
            cut, counter = _ts.cut(PID, _ts.pes(0xBF, body), counter)
            groups.append(cut)
        data = open(path, "rb").read()
        open(path, "wb").write(b"".join(_ts.spread(_ts.packets(data), groups)))

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        lat = kit.math.copysign(kit.degrees(kit.float32(kit.nmea_number(lat))), lat)
        lon = kit.math.copysign(kit.degrees(kit.float32(kit.nmea_number(lon))), lon)
        kmh = kit.float32(kmh / 1.852) * 1.852
        if second == self.spoiled:
            return lat, lon, kmh, 0.0, 0.0, 0.0
        return (lat, lon, kmh) + tuple(round(v * 256) / 256 for v in (gx, gy, gz))
