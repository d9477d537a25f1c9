"""Thinkware (ExifTool's QuickTimeStream): a text track whose samples hold "gsensori,R,x,y,z,..." and
the RMC sentence without its '$': "gsensori,4,512,-67,-12,100;GNRMC,...*52;CAR,...". x, y, z are
counts of R/2048 g (R = 4: 512 counts a g)."""

from . import family


def _counts(v):
    return round(v * 512)


@family("thinkware")
class Thinkware:
    def text_track(self, recs, spoil, kit):
        texts = []
        for k, (state, fix, _) in enumerate(recs):
            second, lat, lon, kmh, gx, gy, gz = state
            t = kit.utc(second)
            hms = f"{t.tm_hour:02d}{t.tm_min:02d}{t.tm_sec:02d}.00"
            date = f"{t.tm_mday:02d}{t.tm_mon:02d}{t.tm_year % 100:02d}"
            if fix:
                la = f"{int(abs(lat)):02d}{(abs(lat) - int(abs(lat))) * 60:08.5f}"
                lo = f"{int(abs(lon)):03d}{(abs(lon) - int(abs(lon))) * 60:08.5f}"
                body = (f"GNRMC,{hms},A,{la},{'N' if lat >= 0 else 'S'},{lo},{'E' if lon >= 0 else 'W'},"
                        f"{kmh / 1.852:.3f},35.34,{date},,,A")
            else:
                body = f"GNRMC,{hms},V,,,,,,,{date},,,N"
            rmc = kit.checksummed(body, spoil == k)[1:]
            texts.append(f"gsensori,4,{_counts(gx)},{_counts(gy)},{_counts(gz)},100;{rmc};CAR,0,0,0,0.0,0,0,0,0,0,0,0,0")
        return texts

    def truth(self, state, fix, kit):
        second, lat, lon, kmh, gx, gy, gz = state

        def minutes(v, digits):
            return float(f"{int(abs(v)):0{digits}d}{(abs(v) - int(abs(v))) * 60:08.5f}")

        lat = kit.degrees(minutes(lat, 2)) * (-1 if lat < 0 else 1)
        lon = kit.degrees(minutes(lon, 3)) * (-1 if lon < 0 else 1)
        return lat, lon, float(f"{kmh / 1.852:.3f}") * 1.852, *(_counts(v) / 512 for v in (gx, gy, gz))
