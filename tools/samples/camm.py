"""The camera-motion metadata track (Google's camm): one sample a second holding an acceleration
record (type 3, m/s^2 as floats) and a GPS record (type 6: GPS time since 1980-01-06, fix type,
latitude and longitude as doubles, altitude, accuracies, velocity east/north/up in m/s), all
little-endian."""

import calendar
import math
import struct

from . import family
from ._shared import add_track

GPS_EPOCH = 315964800
LEAP_SECONDS = 18


def _velocity(kit, kmh):
    # heading 35 degrees from north
    ms = kmh / 3.6
    return kit.float32(ms * math.sin(math.radians(35))), kit.float32(ms * math.cos(math.radians(35)))


@family("camm")
class Camm:
    def after(self, path, recs, spoil, kit):
        samples = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            accel = struct.pack("<HH3f", 0, 3, *(v * 9.80665 for v in (gx, gy, gz)))
            gps_time = calendar.timegm(kit.utc(second)) - GPS_EPOCH + LEAP_SECONDS
            east, north = _velocity(kit, kmh) if fix else (0.0, 0.0)
            gps = struct.pack("<HHdiddfffffff", 0, 6, float(gps_time), 3 if fix else 0, lat if fix else 0.0,
                              lon if fix else 0.0, 12.0, 3.0, 5.0, east, north, 0.0, 0.5)
            if spoil == k:
                gps = gps[:40]  # cut short
            samples.append(accel + gps)
        add_track(path, kit, b"camm", b"camm", samples, [1000] * len(samples))

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state
        east, north = _velocity(kit, kmh)
        return (lat, lon, math.hypot(east, north) * 3.6,
                *(kit.float32(v * 9.80665) / 9.80665 for v in (gx, gy, gz)))
