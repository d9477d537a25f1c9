"""Helpers the families' writers share: a track of the family's own samples added to the movie
ffmpeg wrote (an 'ssmd' track of SigmaStar camera chips among them), a box at the top of the
file, a 'gps ' index of 'free' GPS blocks, and coordinates as the layouts write them.
Written from the box layouts of the QuickTime file format, not through the player's code."""

import struct


def add_track(path, kit, handler, fmt, samples, durations, scale=1000, handler_name=b""):
    """Appends samples to the media data and a track of them (one sample a chunk) to the movie box.
    durations: each sample's duration in `scale` units."""
    data, (mstart, _, msize), _ = kit.movie_parts(path)
    first = mstart + msize
    offsets, at = [], first
    for sample in samples:
        offsets.append(at)
        at += len(sample)
    n, total = len(samples), sum(durations)
    box = kit.box
    full = struct.pack(">I", 0)
    matrix = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    tkhd = box(b"tkhd", struct.pack(">I4I", 0xF, 0, 0, 100, 0) + struct.pack(">I", total) + b"\0" * 8
               + struct.pack(">hhhh", 0, 0, 0, 0) + matrix + struct.pack(">II", 0, 0))
    mdhd = box(b"mdhd", full + struct.pack(">4I", 0, 0, scale, total) + struct.pack(">hh", 0, 0))
    hdlr = box(b"hdlr", full + b"mhlr" + handler + b"\0" * 12 + bytes([len(handler_name)]) + handler_name)
    dref = box(b"dref", full + struct.pack(">I", 1) + box(b"alis", struct.pack(">I", 1)))
    stsd = box(b"stsd", full + struct.pack(">I", 1) + box(fmt, b"\0" * 6 + struct.pack(">H", 1)))
    runs = []
    for d in durations:
        if runs and runs[-1][1] == d:
            runs[-1][0] += 1
        else:
            runs.append([1, d])
    stts = box(b"stts", full + struct.pack(">I", len(runs)) + b"".join(struct.pack(">II", c, d) for c, d in runs))
    stsc = box(b"stsc", full + struct.pack(">IIII", 1, 1, 1, 1))
    stsz = box(b"stsz", full + struct.pack(">II", 0, n) + b"".join(struct.pack(">I", len(s)) for s in samples))
    stco = box(b"stco", full + struct.pack(">I", n) + b"".join(struct.pack(">I", o) for o in offsets))
    gmhd = box(b"gmhd", box(b"gmin", full + b"\0" * 12))
    minf = box(b"minf", gmhd + box(b"dinf", dref) + box(b"stbl", stsd + stts + stsc + stsz + stco))
    trak = box(b"trak", tkhd + box(b"mdia", mdhd + hdlr + minf))
    assert kit.append_to_mdat(path, b"".join(samples), trak) == first


def insert_before_moov(path, top_box, kit):
    """A box at the top of the file, just before the movie box (the media data stays put)."""
    data, _, (vstart, _, _) = kit.movie_parts(path)
    open(path, "wb").write(data[:vstart] + top_box + data[vstart:])


def add_free_blocks(path, kit, blocks, index=True):
    """Appends 'free' GPS blocks (each a whole box) to the media data, listed by a 'gps ' index in the
    movie box when index is set."""
    data, (mstart, _, msize), _ = kit.movie_parts(path)
    first = mstart + msize
    entries, at = b"", first
    for block in blocks:
        entries += struct.pack(">II", at, len(block))
        at += len(block)
    gps = kit.box(b"gps ", struct.pack(">II", 0x101, len(blocks)) + entries) if index else b""
    assert kit.append_to_mdat(path, b"".join(blocks), gps) == first


def ddmm(value, degree_digits, decimals):
    """The absolute value as degrees and minutes without the point: (text, ddmm.mmm as a number)."""
    value = abs(value)
    scale = 10 ** decimals
    d = int(value)
    m = round((value - d) * 60 * scale)
    if m >= 60 * scale:
        d, m = d + 1, 0
    return f"{d:0{degree_digits}d}{m:0{decimals + 2}d}", d * 100 + m / scale


def degrees(ddmm_number, negative=False):
    d = int(ddmm_number / 100)
    v = d + (ddmm_number - d * 100) / 60
    return -v if negative else v
