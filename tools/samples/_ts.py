"""Transport stream helpers for the families that keep their GPS in one (ISO/IEC 13818-1): the
188-byte packets of a file, PES packets cut into transport packets, the program map table given
one more stream, and packets put into the file spread over its length."""

import struct

PACKET = 188


def packets(data):
    assert len(data) % PACKET == 0 and all(data[i] == 0x47 for i in range(0, len(data), PACKET)), "not a TS"
    return [data[i:i + PACKET] for i in range(0, len(data), PACKET)]


def pid_of(p):
    return ((p[1] & 0x1F) << 8) | p[2]


def payload_of(p):
    control = (p[3] >> 4) & 3
    at = 4 + (1 + p[4] if control & 2 else 0)
    return p[at:] if control & 1 else b""


def pts_bytes(pts):
    return bytes([0x21 | ((pts >> 29) & 0x0E), (pts >> 22) & 0xFF, ((pts >> 14) & 0xFE) | 1,
                  (pts >> 7) & 0xFF, ((pts << 1) & 0xFE) | 1])


def read_pts(b):
    return (((b[0] >> 1) & 7) << 30) | (b[1] << 22) | ((b[2] >> 1) << 15) | (b[3] << 7) | (b[4] >> 1)


def first_pts(pkts):
    """The earliest presentation time of any PES in the file: the movie's start."""
    times = []
    for p in pkts:
        body = payload_of(p)
        if p[1] & 0x40 and body[:3] == b"\0\0\1" and len(body) >= 14 and body[3] not in (0xBC, 0xBE, 0xBF) \
                and body[7] & 0x80:
            times.append(read_pts(body[9:14]))
    return min(times)


def pes(stream_id, payload, pts=None):
    """A PES packet: stream 0xBF (private stream 2) has no header fields; others carry a PTS."""
    if stream_id == 0xBF:
        return b"\0\0\1" + bytes([stream_id]) + struct.pack(">H", len(payload)) + payload
    fields = pts_bytes(pts) if pts is not None else b""
    header = bytes([0x80, 0x80 if pts is not None else 0, len(fields)]) + fields
    return b"\0\0\1" + bytes([stream_id]) + struct.pack(">H", len(header) + len(payload)) + header + payload


def cut(pid, data, counter):
    """The PES as transport packets of the PID, the last one filled with adaptation stuffing.
    Returns the packets and the next continuity counter."""
    out = []
    first = True
    while data:
        chunk, data = data[:PACKET - 4], data[PACKET - 4:]
        head = bytes([0x47, (0x40 if first else 0) | (pid >> 8), pid & 0xFF])
        if len(chunk) == PACKET - 4:
            packet = head + bytes([0x10 | counter]) + chunk
        else:
            stuffing = PACKET - 5 - len(chunk)  # the adaptation field's length
            field = bytes([stuffing]) + (bytes([0]) + b"\xff" * (stuffing - 1) if stuffing else b"")
            packet = head + bytes([0x30 | counter]) + field + chunk
        assert len(packet) == PACKET
        out.append(packet)
        counter = (counter + 1) & 0x0F
        first = False
    return out, counter


def crc32_mpeg(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def list_stream(pkts, pid, stream_type):
    """Every program map table of the file lists one more stream: the PID, of that type."""
    pat = next(payload_of(p) for p in pkts if pid_of(p) == 0 and p[1] & 0x40)
    section = pat[1 + pat[0]:]
    pmt_pid = struct.unpack(">H", section[10:12])[0] & 0x1FFF
    out = []
    for p in pkts:
        if pid_of(p) == pmt_pid and p[1] & 0x40 and not (p[3] & 0x20):
            body = payload_of(p)
            start = 1 + body[0]
            length = 3 + (struct.unpack(">H", body[start + 1:start + 3])[0] & 0x0FFF)
            table = bytearray(body[start:start + length - 4])
            table += bytes([stream_type, 0xE0 | (pid >> 8), pid & 0xFF, 0xF0, 0])
            struct.pack_into(">H", table, 1, 0xB000 | (len(table) + 4 - 3))
            table += struct.pack(">I", crc32_mpeg(table))
            body = bytes(body[:start]) + bytes(table)
            body += b"\xff" * (PACKET - 4 - len(body))
            p = p[:4] + body
        out.append(p)
    return out


def spread(pkts, groups):
    """The file's packets with each group of new packets put in, the groups spread evenly over
    the file in their order."""
    out, n = [], len(groups)
    at = [len(pkts) * k // n for k in range(n)]
    g = 0
    for i, p in enumerate(pkts):
        while g < n and at[g] == i:
            out += groups[g]
            g += 1
        out.append(p)
    for rest in groups[g:]:
        out += rest
    return out
