"""A metadata track of 'ssmd' samples (SigmaStar camera chips) added to a movie: the samples go
at the end of the media data, one chunk each, and a 'trak' box with its sample tables at the end
of the movie box (ISO/IEC 14496-12; QuickTime's sample description)."""

import struct


def add_track(path, samples, kit, scale=1000, handler_name=b"SigmaStar"):
    """samples: (bytes, duration in 1/scale s) in media time order, the first at time 0."""
    box = kit.box
    payload = b"".join(s for s, _ in samples)
    data, (mstart, _, msize), _ = kit.movie_parts(path)
    first = mstart + msize
    offsets, at = [], first
    for sample, _ in samples:
        offsets.append(at)
        at += len(sample)
    n = len(samples)
    total = sum(d for _, d in samples)
    full = lambda: struct.pack(">I", 0)
    matrix = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    tkhd = box(b"tkhd", struct.pack(">I4I", 0xF, 0, 0, 98, 0) + struct.pack(">I", total) + b"\0" * 8
               + struct.pack(">hhhh", 0, 0, 0, 0) + matrix + struct.pack(">II", 0, 0))
    mdhd = box(b"mdhd", full() + struct.pack(">4I", 0, 0, scale, total) + struct.pack(">hh", 0, 0))
    hdlr = box(b"hdlr", full() + b"mhlr" + b"meta" + b"\0" * 12 + bytes([len(handler_name)]) + handler_name)
    dref = box(b"dref", full() + struct.pack(">I", 1) + box(b"alis", struct.pack(">I", 1)))
    stsd = box(b"stsd", full() + struct.pack(">I", 1) + box(b"ssmd", b"\0" * 6 + struct.pack(">H", 1)))
    stts = box(b"stts", full() + struct.pack(">I", n) + b"".join(struct.pack(">II", 1, d) for _, d in samples))
    stsc = box(b"stsc", full() + struct.pack(">IIII", 1, 1, 1, 1))
    stsz = box(b"stsz", full() + struct.pack(">II", 0, n) + b"".join(struct.pack(">I", len(s)) for s, _ in samples))
    stco = box(b"stco", full() + struct.pack(">I", n) + b"".join(struct.pack(">I", o) for o in offsets))
    gmhd = box(b"gmhd", box(b"gmin", full() + b"\0" * 12))
    minf = box(b"minf", gmhd + box(b"dinf", dref) + box(b"stbl", stsd + stts + stsc + stsz + stco))
    trak = box(b"trak", tkhd + box(b"mdia", mdhd + hdlr + minf))
    assert kit.append_to_mdat(path, payload, trak) == first


def insert_before_moov(path, top_box, kit):
    """A box at the top of the file, just before the movie box (the media data stays put)."""
    data, _, (vstart, _, _) = kit.movie_parts(path)
    open(path, "wb").write(data[:vstart] + top_box + data[vstart:])
