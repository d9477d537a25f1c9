"""NMEA inside 'free' GPS blocks (Vantrue N4): the fix in binary (time of day at 0x10, status at
0x1C, ddmm.mmmm doubles, date at 0x50, acceleration x 1000 at 0x5C), then the RMC sentence as text
at 0x68 (ExifTool's QuickTimeStream, freeGPS type 15). Found by scanning, no index."""

import struct

from . import family
from ._shared import add_free_blocks, ddmm, degrees


@family("vantrue-nmea")
class VantrueNmea:
    def after(self, path, recs, spoil, kit):
        blocks = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            t = kit.block_clock(k, second)
            b = bytearray(0x400)
            struct.pack_into(">I4s4s", b, 0, len(b), b"free", b"GPS ")
            struct.pack_into("<I3I", b, 0x0C, 0x3F0, t.tm_hour, t.tm_min, t.tm_sec)
            hms = f"{t.tm_hour:02d}{t.tm_min:02d}{t.tm_sec:02d}.000"
            date = f"{t.tm_mday:02d}{t.tm_mon:02d}{t.tm_year % 100:02d}"
            if fix:
                (la, lan), (lo, lon_n) = ddmm(lat, 2, 5), ddmm(lon, 3, 5)
                ns, ew = ("N" if lat >= 0 else "S"), ("E" if lon >= 0 else "W")
                struct.pack_into("<Id", b, 0x1C, ord("A"), lan)
                struct.pack_into("<I4xd", b, 0x28, ord(ns), lon_n)
                struct.pack_into("<I4xdd", b, 0x38, ord(ew), kmh / 1.852, 35.0)
                body = f"GNRMC,{hms},A,{la[:4]}.{la[4:]},{ns},{lo[:5]}.{lo[5:]},{ew},{kmh / 1.852:.3f},35.00,{date},,,A"
            else:
                struct.pack_into("<I", b, 0x1C, ord("V"))
                body = f"GNRMC,{hms},V,,,,,,,{date},,,N"
            struct.pack_into("<3I3i", b, 0x50, t.tm_year % 100, t.tm_mon, t.tm_mday,
                             *(round(v * 1000) for v in (gx, gy, gz)))
            sentence = (" " + kit.checksummed(body, spoil == k) + "\r\n").encode()
            b[0x68:0x68 + len(sentence)] = sentence
            blocks.append(bytes(b))
        add_free_blocks(path, kit, blocks, index=False)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        return (degrees(ddmm(lat, 2, 5)[1], lat < 0), degrees(ddmm(lon, 3, 5)[1], lon < 0),
                float(f"{kmh / 1.852:.3f}") * 1.852, *(round(v * 1000) / 1000 for v in (gx, gy, gz)))
