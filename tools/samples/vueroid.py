"""Vueroid: a track of 72-byte records (sample format 'tvxt'), twenty a second. No public description
of the record was found: the layout is the player's assumption (little-endian: status, hemisphere
letters, UTC date and time, latitude and longitude as doubles, km/h and acceleration in g as
floats). The first two records of each second have no fix yet, so the first valid fix of the second
is the third."""

import struct

from . import family
from ._shared import add_track

PER_SECOND = 20


@family("vueroid")
class Vueroid:
    def after(self, path, recs, spoil, kit):
        samples = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            t = kit.utc(second)
            for j in range(PER_SECOND):
                valid = fix and j >= 2
                ns, ew = (b"N" if lat >= 0 else b"S"), (b"E" if lon >= 0 else b"W")
                if valid and spoil == k:
                    ns = b"X"
                record = struct.pack("<ccc1xHBBBBB1xddfff", b"A" if valid else b"V", ns, ew, t.tm_year, t.tm_mon,
                                     t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, abs(lat + j * 1e-6) if valid else 0.0,
                                     abs(lon + j * 1e-6) if valid else 0.0, kmh if valid else 0.0, 35.0, 12.0)
                record += struct.pack("<3f", gx, gy, gz) + b"\0" * 20
                assert len(record) == 72
                samples.append(record)
        add_track(path, kit, b"meta", b"tvxt", samples, [50] * len(samples))

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        return lat + 2e-6, lon + 2e-6, kit.float32(kmh), *(kit.float32(v) for v in (gx, gy, gz))
