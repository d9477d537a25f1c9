"""Nextbase (ExifTool's QuickTimeStream, Nextbase 512G): 'free' GPS blocks whose 32-byte big-endian
records start at 0x30 behind "$S": speed in 1/100 m/s, heading, year, month, day, hour, minute,
second x 10, latitude and longitude as decimal degrees x 10^7. Two records a second here, the second
half a second on; found by scanning, no index."""

import struct

from . import family
from ._shared import add_free_blocks


@family("nextbase")
class Nextbase:
    def after(self, path, recs, spoil, kit):
        blocks = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh = state[:4]
            t = kit.block_clock(k, second)
            b = bytearray(0x400)
            struct.pack_into(">I4s4s", b, 0, len(b), b"free", b"GPS ")
            b[0x0C:0x10] = b"\x78\x01\0\0"
            b[0x10:0x14], b[0x20:0x25] = b"x.xx", b"00000"
            for j in range(2):
                la, lo = (round((lat + j * 1e-5) * 1e7), round((lon + j * 1e-5) * 1e7)) if fix else (0, 0)
                month = 13 if spoil == k else t.tm_mon
                struct.pack_into(">2sHhHBBBBHBiiB8x", b, 0x30 + 0x20 * j, b"$S", round(kmh / 3.6 * 100), 3500,
                                 t.tm_year, month, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec * 10 + 5 * j, 2, la, lo, 16)
            blocks.append(bytes(b))
        add_free_blocks(path, kit, blocks, index=False)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh = state[:4]
        return round(lat * 1e7) / 1e7, round(lon * 1e7) / 1e7, round(kmh / 3.6 * 100) / 100 * 3.6, 0.0, 0.0, 0.0
