"""Writers of the camera families' GPS bytes for `make-sample-recording movie --gps NAME`, one module
a family. Each writes the bytes from the family's published layout, field by field, never through
the player's readers.

A module registers an object with @family("name"); make-sample-recording uses what it has:

  source             the family's name in the player's "source=" (default: the registered name)
  container          what ffmpeg writes: "mov" (default), "mp4" or "mpegts"
  text_track(recs, spoil, kit)
                     the text of a third track, one string a second (ffmpeg's mov_text, tagged 'text')
  after(path, recs, spoil, kit)
                     adds the family's bytes to the file ffmpeg wrote
  truth(state, fix, kit)
                     (lat, lon, kmh, gx, gy, gz) as the file holds them, for --truth: rounded as the
                     layout rounds them, the g values 0.0 where the family has no acceleration

recs: one (state, fix, record) a second, state = (second, lat, lon, kmh, gx, gy, gz); spoil: the
index of the second whose data is to be damaged, or None; kit: the tool's own helpers (box,
append_to_mdat, movie_parts, nmea_sentences, checksummed, utc, block_clock, float32, ...).
"""

import importlib
import pkgutil

FAMILIES = {}


def family(name):
    def register(cls):
        FAMILIES[name] = cls()
        return cls
    return register


def load_all():
    for module in pkgutil.iter_modules(__path__):
        importlib.import_module(f"{__name__}.{module.name}")
    return FAMILIES
