"""XOR-0xAA text in 'free' GPS blocks (Azdome, Roadgid): from byte 18 of the block, a text of fixed
places behind "\\0\\0XKZD\\xfe\\xfe", every byte XOR 0xAA (ExifTool's QuickTimeStream, freeGPS type 1)."""

import struct
import time

from . import family
from ._shared import add_free_blocks, ddmm, degrees


@family("xor-text")
class XorText:
    def after(self, path, recs, spoil, kit):
        blocks = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            text = bytearray(0x101)
            text[0:8] = b"\0\0XKZD\xfe\xfe"
            text[8:22] = time.strftime("%Y%m%d%H%M%S", kit.block_clock(k, second)).encode()
            text[22] = 0x0C
            text[23:38] = b"VINDREL        "
            if fix:
                text[38:39] = b"N" if lat >= 0 else b"S"
                text[39:47] = ddmm(lat, 2, 4)[0].encode()
                text[47:48] = b"E" if lon >= 0 else b"W"
                text[48:57] = ddmm(lon, 3, 4)[0].encode()
                text[57:65] = f"{round(kmh):08d}".encode()
            if spoil == k:
                text[38:39] = b"X"  # the position is damaged; time and acceleration stay readable
            text[173:185] = "".join(f"{'-' if v < 0 else '+'}{abs(round(v * 100)):03d}" for v in (gx, gy, gz)).encode()
            block = bytearray(0x200)
            struct.pack_into(">I4s4s", block, 0, len(block), b"free", b"GPS ")
            block[12:18] = b"\x05\x01\0\0\x01\x03"
            block[18:18 + len(text)] = bytes(c ^ 0xAA for c in text)
            blocks.append(bytes(block))
        add_free_blocks(path, kit, blocks)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        lat = degrees(ddmm(lat, 2, 4)[1], lat < 0)
        lon = degrees(ddmm(lon, 3, 4)[1], lon < 0)
        return lat, lon, round(kmh), *(round(v * 100) / 100 for v in (gx, gy, gz))
