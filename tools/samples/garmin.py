"""Garmin (ExifTool's QuickTimeStream): 'PNDM' records in a text track (big-endian: speed in mph at 8,
latitude and longitude in semicircles at 12 and 16; no time of day), or the GPS 'uuid' box in the
movie box (after the uuid and 17 bytes, 20-byte records: seconds since 1904, mph, latitude,
longitude)."""

import calendar
import struct

from . import family
from ._shared import add_track

UUID = bytes.fromhex("9b630f8d637440ec8204bc5ff5091728")
MPH = 1.609344


def _semi(v):
    return round(v / 180 * 2 ** 31)


def _truth(state):
    second, lat, lon, kmh = state[:4]
    return _semi(lat) * 180 / 2 ** 31, _semi(lon) * 180 / 2 ** 31, round(kmh / MPH) * MPH, 0.0, 0.0, 0.0


@family("garmin")
class GarminTrack:
    def after(self, path, recs, spoil, kit):
        samples = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh = state[:4]
            la, lo = (_semi(lat), _semi(lon)) if fix else (0, 0)
            record = b"PNDM" + b"\0" * 4 + struct.pack(">HHii", round(kmh / MPH) if fix else 0, 0, la, lo)
            if spoil == k:
                record = record[:14]  # cut short
            samples.append(struct.pack(">H", len(record)) + record)
        add_track(path, kit, b"text", b"text", samples, [1000] * len(samples))

    def truth(self, state, fix, kit):
        return _truth(state)


@family("garmin-uuid")
class GarminUuid:
    source = "garmin"

    def after(self, path, recs, spoil, kit):
        payload = UUID + b"\0" * 17
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh = state[:4]
            t = kit.block_clock(k, second)
            clock = calendar.timegm(t) + 2082844800
            la, lo = (_semi(lat), _semi(lon)) if fix else (0, 0)
            if spoil == k:
                la = 0x7FFFFFFF  # 180 degrees north
            payload += struct.pack(">IH6xii", clock, round(kmh / MPH) if fix else 0, la, lo)
        kit.append_to_mdat(path, b"", kit.box(b"uuid", payload))

    def truth(self, state, fix, kit):
        return _truth(state)
