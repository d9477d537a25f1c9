// The transport stream reader on streams built packet by packet here (ISO/IEC 13818-1): what it
// hands on, what it counts as damaged, and the span of the time stamps.

#include "gps/families/TransportStream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One 188-byte packet; a payload shorter than 184 bytes is preceded by adaptation stuffing.
Bytes Packet(int pid, bool start, int counter, const Bytes& payload, long long pcr = -1)
{
    // Sync byte, payload-unit-start flag, and the PID split into its top five and low eight bits.
    // The control byte is filled in below once it is known whether an adaptation field is needed.
    Bytes p = {0x47, std::uint8_t((start ? 0x40 : 0) | (pid >> 8)), std::uint8_t(pid), 0};
    Bytes field;
    if (pcr >= 0) {
        // Flags byte 0x10 (PCR present), then the 33-bit base spread over 33 bits. Six reserved
        // one-bits follow, and a zero extension. So `pcr` is in 90 kHz units.
        field = {0x10,
                 std::uint8_t(pcr >> 25),
                 std::uint8_t(pcr >> 17),
                 std::uint8_t(pcr >> 9),
                 std::uint8_t(pcr >> 1),
                 std::uint8_t(((pcr & 1) << 7) | 0x7E),
                 0};
    }
    // Only payloads of at most 184 bytes are passed in here.
    const std::size_t room = 184 - payload.size();
    if (room > 0 || !field.empty()) {
        // 0x30: an adaptation field followed by payload.
        p[3] = 0x30 | counter;
        // The length byte counts the bytes after itself, so it takes one of the room. Example: a
        // 56-byte PES leaves room 128 and a length of 127.
        const std::size_t length = room - 1;
        field.resize(length, 0xFF);
        // Without a PCR, the first field byte is the flags byte and must be 0. The rest is 0xFF
        // stuffing.
        if (length > 0 && pcr < 0)
            field[0] = 0;
        p.push_back(std::uint8_t(length));
        p.insert(p.end(), field.begin(), field.end());
    } else {
        // 0x10: payload only, for a payload that fills all 184 bytes.
        p[3] = 0x10 | counter;
    }
    p.insert(p.end(), payload.begin(), payload.end());
    EXPECT_EQ(p.size(), 188u);
    return p;
}

Bytes Pes(int streamId, std::size_t size, long long pts = -1)
{
    Bytes body(size);
    // Body byte i holds i mod 256, which the test loop checks in each delivered PES.
    for (std::size_t i = 0; i < size; ++i)
        body[i] = std::uint8_t(i);
    Bytes h = {0, 0, 1, std::uint8_t(streamId)};
    Bytes fields;
    // Stream 0xBF takes no optional header. Others get the 0x80 marker byte, the PTS flag and a
    // header length of 5 or 0.
    if (streamId != 0xBF) {
        fields = {0x80, std::uint8_t(pts >= 0 ? 0x80 : 0), std::uint8_t(pts >= 0 ? 5 : 0)};
        if (pts >= 0)
            for (std::uint8_t b : {std::uint8_t(0x21 | ((pts >> 29) & 0x0E)), std::uint8_t(pts >> 22),
                                   std::uint8_t((pts >> 14) | 1), std::uint8_t(pts >> 7), std::uint8_t((pts << 1) | 1)})
                fields.push_back(b);
    }
    // The PES length counts everything after the length field itself.
    const std::size_t length = fields.size() + body.size();
    h.push_back(std::uint8_t(length >> 8));
    h.push_back(std::uint8_t(length));
    h.insert(h.end(), fields.begin(), fields.end());
    h.insert(h.end(), body.begin(), body.end());
    return h;
}

// The association table naming the map table on PID 0x1000, and a map table of video on 0x100
// and private data (type 6) on 0x301.
Bytes Tables()
{
    // Each section begins with a pointer field of 0, and its last four bytes, where a CRC would
    // go, are zero. The PAT maps program 1 to PID 0x1000. The PMT names PID 0x100 as the clock
    // carrier and lists types 0x1B and 0x06.
    const Bytes pat = {0, 0, 0xB0, 13, 0, 1, 0xC1, 0, 0, 0, 1, 0xF0, 0, 0, 0, 0, 0};
    const Bytes pmt = {0,    2, 0xB0, 23, 0,    1,    0xC1, 0,    0, 0xE1, 0, 0xF0, 0, 0x1B,
                       0xE1, 0, 0xF0, 0,  0x06, 0xE3, 0x01, 0xF0, 0, 0,    0, 0,    0};
    Bytes out = Packet(0, true, 0, pat);
    const Bytes second = Packet(0x1000, true, 0, pmt);
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// The 226-byte PES of the first case spans 184 bytes plus 42, and must be delivered whole. The
// video packet between its parts is not passed on. An unlisted PID is reported with stream type
// −1.
TEST(TransportStream, DataStreamsAreReassembledAndDamageIsCountedWhereItLies)
{
    struct Seen {
        int pid, streamType;
        std::size_t size;
        long long pts;
    };
    struct Case {
        const char* what;
        std::function<Bytes()> stream;
        std::vector<Seen> seen;
        std::size_t truncated, malformed;
    };
    const Case cases[] = {
        {"a private stream the map table does not list, across two packets, then one it lists",
         [] {
             Bytes s = Tables();
             const Bytes gps = Pes(0xBF, 220);
             Append(s, Packet(0x300, true, 0, Bytes(gps.begin(), gps.begin() + 184)));
             Append(s, Packet(0x100, true, 0, Pes(0xE0, 20, 900000)));  // video: not handed on
             Append(s, Packet(0x300, false, 1, Bytes(gps.begin() + 184, gps.end())));
             Append(s, Packet(0x301, true, 0, Pes(0xBD, 100, 990000)));
             return s;
         },
         {{0x300, -1, 220, -1}, {0x301, 6, 100, 990000}},
         0,
         0},
        {"a packet lost inside a PES, then bytes of garbage before the next sync byte",
         [] {
             Bytes s = Tables();
             const Bytes gps = Pes(0xBF, 400);
             Append(s, Packet(0x300, true, 0, Bytes(gps.begin(), gps.begin() + 184)));
             // Counter 2 follows 0, so the 400-byte PES loses its middle and is never delivered.
             // The three short PES after it still are, even past five stray bytes that hold a
             // 0x47.
             Append(s, Packet(0x300, false, 2, Bytes(gps.begin() + 184, gps.begin() + 368)));  // 1 is lost
             Append(s, Packet(0x300, true, 3, Pes(0xBF, 50)));
             Append(s, Bytes{1, 2, 3, 0x47, 5});
             Append(s, Packet(0x300, true, 4, Pes(0xBF, 60)));
             Append(s, Packet(0x300, true, 5, Pes(0xBF, 70)));
             return s;
         },
         {{0x300, -1, 50, -1}, {0x300, -1, 60, -1}, {0x300, -1, 70, -1}},
         1,
         1},
        {"a PES cut short by the end of the file, and a payload without a PES header",
         [] {
             Bytes s = Tables();
             // Thirty 0x55 bytes with the start flag set but no 00 00 01 start code.
             Append(s, Packet(0x300, true, 0, Bytes(30, 0x55)));
             const Bytes gps = Pes(0xBF, 300);
             Append(s, Packet(0x300, true, 1, Bytes(gps.begin(), gps.begin() + 184)));
             return s;
         },
         {},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = MakeMemorySource(c.stream());
        // ASSERT: a stream that is not recognised would make the rest of the case meaningless.
        ASSERT_TRUE(IsTransportStream(*file));
        GpsReadCounts counts;
        std::vector<Seen> seen;
        ForEachTsPes(*file, counts, [&](const TsPes& pes) {
            seen.push_back({pes.pid, pes.streamType, pes.size, pes.hasPts ? pes.pts : -1});
            for (std::size_t i = 0; i < pes.size; ++i)
                EXPECT_EQ(pes.data[i], std::uint8_t(i)) << "byte " << i;
            return true;
        });
        ASSERT_EQ(seen.size(), c.seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].pid, c.seen[i].pid);
            EXPECT_EQ(seen[i].streamType, c.seen[i].streamType);
            EXPECT_EQ(seen[i].size, c.seen[i].size);
            EXPECT_EQ(seen[i].pts, c.seen[i].pts);
        }
        EXPECT_EQ(counts.truncated, c.truncated);
        EXPECT_EQ(counts.malformed, c.malformed);
    }

    // The span of the time stamps: presentation times where there are some (a minute from 10 s
    // at 90 kHz), else program clock references; a box file is no stream.
    Bytes timed = Tables();
    Append(timed, Packet(0x100, true, 0, Pes(0xE0, 10, 900000)));
    // 900000 / 90000 = 10 s, and the second PTS is 60 × 90000 ticks later.
    Append(timed, Packet(0x100, true, 1, Pes(0xE0, 10, 900000 + 60 * 90000)));
    const TsTimes times = TransportStreamTimes(*MakeMemorySource(timed));
    ASSERT_TRUE(times.found);
    EXPECT_DOUBLE_EQ(times.Seconds(), 60.0);
    // 89999 ticks past 10 s + 5 s is still the sixth second, index 5. One tick before the first
    // PTS falls outside the span.
    EXPECT_EQ(times.SecondOf(900000 + 90000 * 5 + 89999), 5);
    EXPECT_EQ(times.SecondOf(900000 - 1), -1);
    Bytes clocked = Tables();
    // Packets with no payload, only an adaptation field carrying a PCR. They are 30 × 90000 ticks
    // apart, so 30 s.
    Append(clocked, Packet(0x100, false, 0, {}, 27000));
    Append(clocked, Packet(0x100, false, 0, {}, 27000 + 90000 * 30));
    EXPECT_DOUBLE_EQ(TransportStreamTimes(*MakeMemorySource(clocked)).Seconds(), 30.0);
    // 800 zero bytes hold no sync byte.
    EXPECT_FALSE(IsTransportStream(*MakeMemorySource(Bytes(800, 0))));
}

}  // namespace
