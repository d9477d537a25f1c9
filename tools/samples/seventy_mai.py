"""70mai (ExifTool's QuickTimeStream): 'free' GPS blocks with 'A' at byte 30, latitude and longitude
as signed ddmm.mmmmm x 100000 at 31 and 35, km/h at 43 and "VV" at 51 (70mai A810, indexed); or the
top-level 'GPS ' box of 36-byte little-endian records (70mai Pro, Midrive). Neither has a time of
day, nor acceleration."""

import struct

from . import family
from ._shared import add_free_blocks, ddmm, degrees

HEAD = bytes.fromhex("0300ed010000000f000070080000")  # bytes 16-29 as a 70mai A810 writes them


def _raw(value, degree_digits, decimals):
    return round(ddmm(value, degree_digits, decimals)[1] * 10 ** decimals) * (-1 if value < 0 else 1)


@family("70mai")
class SeventyMaiBlocks:
    def after(self, path, recs, spoil, kit):
        blocks = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh = state[:4]
            b = bytearray(0x100)
            struct.pack_into(">I4s4s", b, 0, len(b), b"free", b"GPS ")
            struct.pack_into("<I", b, 12, 0x1ED)
            b[16:30] = HEAD
            if fix:
                la = _raw(lat, 2, 5)
                if spoil == k:
                    la = (abs(la) // 10000000) * 10000000 + 7500000  # 75 minutes
                struct.pack_into("<ciiiii", b, 30, b"A", la, _raw(lon, 3, 5), 349, round(kmh), 35)
            else:
                b[30] = ord("V")
            b[51:53] = b"VV"
            blocks.append(bytes(b))
        add_free_blocks(path, kit, blocks)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh = state[:4]
        return degrees(ddmm(lat, 2, 5)[1], lat < 0), degrees(ddmm(lon, 3, 5)[1], lon < 0), round(kmh), 0.0, 0.0, 0.0


@family("70mai-box")
class SeventyMaiBox:
    source = "70mai"

    def after(self, path, recs, spoil, kit):
        records = b""
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh = state[:4]
            if fix:
                ns, ew = (b"N" if lat >= 0 else b"S"), (b"E" if lon >= 0 else b"W")
                if spoil == k:
                    ns = b"X"
                records += struct.pack("<IIIIcIcI10x", 1, 1, k, round(kmh * 1000), ns, abs(_raw(lat, 2, 3)), ew,
                                       abs(_raw(lon, 3, 3)))
            else:
                records += struct.pack("<IIII", 1, 1, k, 0) + b"\0" * 20
        records += b"\0" * 36
        data, _, (vstart, _, _) = kit.movie_parts(path)
        data = data[:vstart] + kit.box(b"GPS ", records) + data[vstart:]
        open(path, "wb").write(data)

    def truth(self, state, fix, kit):
        second, lat, lon, kmh = state[:4]
        return (degrees(ddmm(lat, 2, 3)[1], lat < 0), degrees(ddmm(lon, 3, 3)[1], lon < 0), round(kmh * 1000) / 1000,
                0.0, 0.0, 0.0)
