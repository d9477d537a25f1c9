/*
 * Finds the PES payloads of data streams in an MPEG transport stream, and the span of its time
 * stamps. DetectLayout chooses between plain 188-byte packets and 192-byte packets with a 4-byte
 * prefix. PacketWalker steps through the packets with large buffered reads and resyncs where the
 * sync byte is lost. PesAssembler learns stream types from the program association and map tables,
 * reassembles PES per data PID, and hands finished ones to the caller's visitor.
 * TransportStreamTimes scans both ends of the file for presentation times or clock references, and
 * TsTimes maps a time stamp to a second from the start.
 */
#include "gps/families/TransportStream.h"

#include "gps/families/FamilyBytes.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <vector>

using namespace family;

namespace {

constexpr std::size_t kTsPacket = 188;
constexpr std::uint8_t kSync = 0x47;
constexpr std::size_t kReadPackets = 4096;  // one read: about 770 KiB
// The stretch at each end of the file that TransportStreamTimes scans for time stamps: 2 MiB.
constexpr std::uint64_t kEdgeBytes = 2u << 20;
// Caps how many PIDs are reassembled at once, bounding memory on a stream with many PIDs.
constexpr std::size_t kMaxDataPids = 32;
// PTS and the PCR base are 33-bit counters at 90 kHz, so differences between them are taken modulo
// 2^33.
constexpr std::int64_t kPtsRange = std::int64_t(1) << 33;
// PIDs have 13 bits, so a PID always indexes these 8192-entry tables in range.
constexpr int kPidCount = 8192;

// Where the transport packets lie: every `stride` bytes, the 188 bytes from `prefix` on.
struct Layout {
    std::size_t stride = 0;
    std::size_t prefix = 0;
};

Layout DetectLayout(const ByteSource& file)
{
    // Room for four packets at the larger stride, plus its prefix.
    std::uint8_t head[4 * 192 + 4];
    const std::size_t n = std::size_t(std::min<std::uint64_t>(sizeof head, file.Size()));
    // A file shorter than four 188-byte packets cannot confirm a layout. The zero stride returned
    // here means the file is not a transport stream.
    if (n < 4 * kTsPacket || !file.ReadAt(0, head, n).ok())
        return {};
    // The 188-byte layout is tried first, with sync bytes at 0, 188, 376 and 564. Only if that
    // fails is the 192-byte layout tried, with sync bytes at 4, 196, 388 and 580.
    for (const Layout l : {Layout{188, 0}, Layout{192, 4}}) {
        bool all = true;
        for (std::size_t i = 0; i < 4 && all; ++i) {
            const std::size_t at = i * l.stride + l.prefix;
            all = at < n && head[at] == kSync;
        }
        if (all)
            return l;
    }
    return {};
}

// The transport packets of [begin, end) of the file, read in large pieces. Where the sync byte
// is not where the last packet says the next one starts, reading goes on at the next place
// where two packets in a row begin with it.
class PacketWalker {
public:
    PacketWalker(const ByteSource& file, Layout layout, std::uint64_t begin, std::uint64_t end)
        : file_(file), layout_(layout), pos_(begin), end_(std::min(end, file.Size()))
    {
    }

    /// The next packet's 188 bytes (from its sync byte) and its offset; false at the end or when
    /// the file cannot be read. *resynced: bytes before it were skipped.
    bool Next(const std::uint8_t** packet, std::uint64_t* offset, bool* resynced)
    {
        *resynced = false;
        // Only whole strides are returned, so a trailing partial packet ends the walk.
        while (pos_ + layout_.stride <= end_) {
            if (!Ensure(pos_, layout_.stride))
                return false;
            const std::uint8_t* p = At(pos_) + layout_.prefix;
            if (p[0] == kSync) {
                *packet = p;
                *offset = pos_;
                pos_ += layout_.stride;
                return true;
            }
            *resynced = true;
            // After a missed sync byte, Resync moves pos_ and the loop tries again from there.
            if (!Resync())
                return false;
        }
        return false;
    }

private:
    // Moves pos_ to the next place where a packet, and the one after it when there is room,
    // start with the sync byte.
    bool Resync()
    {
        // Scans byte by byte from the next offset. Requiring a second sync byte one stride later
        // keeps a stray 0x47 inside a payload from being taken as a packet start; near the end,
        // where only one packet fits, one sync byte is enough.
        for (std::uint64_t q = pos_ + 1; q + layout_.stride <= end_; ++q) {
            const bool twoFit = q + 2 * layout_.stride <= end_;
            if (!Ensure(q, twoFit ? 2 * layout_.stride : layout_.stride))
                return false;
            const std::uint8_t* p = At(q) + layout_.prefix;
            if (p[0] == kSync && (!twoFit || p[layout_.stride] == kSync)) {
                pos_ = q;
                return true;
            }
        }
        // When no sync byte is found, the walk ends normally at end_.
        pos_ = end_;
        return true;
    }

    bool Ensure(std::uint64_t offset, std::size_t n)
    {
        // The requested bytes already lie wholly inside the last read.
        if (offset >= bufferStart_ && offset + n <= bufferStart_ + buffer_.size())
            return true;
        // Reads at least kReadPackets strides from offset but never past end_. If fewer than n
        // bytes remain, it fails.
        const std::size_t want = std::size_t(
            std::min<std::uint64_t>(std::max<std::uint64_t>(n, kReadPackets * layout_.stride), end_ - offset));
        if (want < n)
            return false;
        buffer_.resize(want);
        bufferStart_ = offset;
        // The buffer is cleared on a failed read so that no later Ensure treats stale bytes as
        // present.
        if (!file_.ReadAt(offset, buffer_.data(), want).ok()) {
            buffer_.clear();
            return false;
        }
        return true;
    }

    // Valid only after Ensure has covered offset.
    const std::uint8_t* At(std::uint64_t offset) const { return buffer_.data() + (offset - bufferStart_); }

    const ByteSource& file_;
    Layout layout_;
    std::uint64_t pos_;
    std::uint64_t end_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;
};

// The payload of a packet, after its adaptation field; false when it carries none (or its
// adaptation field does not fit).
bool Payload(const std::uint8_t* p, const std::uint8_t** payload, std::size_t* size)
{
    // In the adaptation field control, bit 1 means an adaptation field whose length byte at offset
    // 4 is followed by that many bytes, and bit 0 means a payload. For example, control 3 with
    // p[4] = 7 puts the payload at 12, 176 bytes long.
    const int control = (p[3] >> 4) & 3;
    std::size_t at = 4;
    if (control & 2)
        at = 5 + std::size_t(p[4]);
    if (!(control & 1) || at >= kTsPacket)
        return false;
    *payload = p + at;
    *size = kTsPacket - at;
    return true;
}

// Requires an adaptation field of at least 7 bytes with the PCR flag set. The base spans bytes
// 6..10, its last bit being the top bit of byte 10.
bool PcrOf(const std::uint8_t* p, std::int64_t* pcr)
{
    // The 33-bit base of the program clock reference, at 90 kHz.
    if (!((p[3] >> 4) & 2) || p[4] < 7 || !(p[5] & 0x10))
        return false;
    *pcr = (std::int64_t(p[6]) << 25) | (std::int64_t(p[7]) << 17) | (std::int64_t(p[8]) << 9) |
           (std::int64_t(p[9]) << 1) | (p[10] >> 7);
    return true;
}

std::int64_t PtsOf(const std::uint8_t* b)
{
    // The 33 bits of a PES time stamp: 3 bits in byte 0, then two groups of 15 bits. Each group is
    // followed by a marker bit, which the shifts drop.
    return (std::int64_t((b[0] >> 1) & 7) << 30) | (std::int64_t(b[1]) << 22) | (std::int64_t(b[2] >> 1) << 15) |
           (std::int64_t(b[3]) << 7) | (b[4] >> 1);
}

// Streams whose PES header has no optional fields (ISO/IEC 13818-1, 2.4.3.7).
bool NoHeaderFields(int streamId)
{
    return streamId == 0xBC || streamId == 0xBE || streamId == 0xBF || streamId == 0xF0 || streamId == 0xF1 ||
           streamId == 0xF2 || streamId == 0xF8 || streamId == 0xFF;
}

// These are the program-map stream types treated as audio or video, whose PIDs are never
// reassembled. The -1 of an unlisted PID is not among them.
bool AudioOrVideo(int type)
{
    switch (type) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x10:
    case 0x11:
    case 0x1B:
    case 0x1C:
    case 0x1E:
    case 0x1F:
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x42:
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x86:
    case 0x87:
    case 0x8A:
    case 0xD1:
    case 0xEA: return true;
    default: return false;
    }
}

// A PES header at the start of a payload: its stream id, where its payload starts, its declared
// payload length (0: unbounded) and its presentation time. False when it is not one.
struct PesHeader {
    int streamId = 0;
    std::size_t headerSize = 0;
    std::size_t payloadLength = 0;
    bool hasPts = false;
    std::int64_t pts = 0;
};

bool ReadPesHeader(const std::uint8_t* p, std::size_t n, PesHeader* h)
{
    // A PES packet starts with 00 00 01, then the stream id and a 16-bit length.
    if (n < 6 || p[0] != 0 || p[1] != 0 || p[2] != 1)
        return false;
    h->streamId = p[3];
    const std::size_t declared = BE16(p + 4);
    h->headerSize = 6;
    if (!NoHeaderFields(h->streamId)) {
        // A stream with optional fields needs the '10' marker bits in byte 6, and a header-data
        // length in byte 8 that fits within n.
        if (n < 9 || (p[6] & 0xC0) != 0x80)
            return false;
        h->headerSize = 9 + std::size_t(p[8]);
        if (h->headerSize > n)
            return false;
        // The PTS is read only when its flag is set and at least 5 header-data bytes hold it; a
        // DTS is not read.
        if ((p[7] & 0x80) && p[8] >= 5) {
            h->hasPts = true;
            h->pts = PtsOf(p + 9);
        }
    }
    // A declared length shorter than the header itself is rejected, so the subtraction below
    // cannot wrap.
    if (declared != 0 && declared + 6 < h->headerSize)
        return false;
    // The declared length counts the bytes after the length field. For example, 100 with a 14-byte
    // header gives 100 + 6 - 14 = 92 payload bytes.
    h->payloadLength = declared == 0 ? 0 : declared + 6 - h->headerSize;
    return true;
}

// One data stream's PES under reassembly.
struct PesState {
    bool active = false;
    bool broken = false;  // a packet of it was lost
    bool oversize = false;
    // The last continuity counter seen, or -1 before the PID's first packet.
    int lastCounter = -1;
    PesHeader header;
    // The file offset of the packet that started this PES.
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> data;
};

class PesAssembler {
public:
    PesAssembler(GpsReadCounts& counts, const std::function<bool(const TsPes&)>& visit) : counts_(counts), visit_(visit)
    {
        // -1 marks a PID that no program map table lists.
        types_.fill(-1);
    }

    void Packet(const std::uint8_t* p, std::uint64_t offset)
    {
        if (p[1] & 0x80)  // the transport error indicator
            return;
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        const bool unitStart = p[1] & 0x40;
        const std::uint8_t* payload = nullptr;
        std::size_t size = 0;
        if (!Payload(p, &payload, &size))
            return;
        // PID 0 carries the association table, which names the map-table PIDs. Tables are read
        // only from a packet that starts a section.
        if (pid == 0) {
            if (unitStart)
                ReadAssociationTable(payload, size);
            return;
        }
        if (mapPids_[std::size_t(pid)]) {
            if (unitStart)
                ReadMapTable(payload, size);
            return;
        }
        // Reserved PIDs below 0x20, the null PID 0x1FFF and audio or video PIDs are passed over,
        // leaving only data streams.
        if (pid < 0x20 || pid == 0x1FFF || AudioOrVideo(types_[std::size_t(pid)]))
            return;
        auto it = pes_.find(pid);
        if (it == pes_.end()) {
            // A new PID is tracked only from a unit start, so reassembly never begins mid-PES.
            if (pes_.size() >= kMaxDataPids || !unitStart)
                return;
            it = pes_.emplace(pid, PesState{}).first;
        }
        PesState& s = it->second;
        const int counter = p[3] & 0x0F;
        if (s.lastCounter >= 0 && counter == s.lastCounter)
            return;  // a repeated packet
        // A gap in the 4-bit counter, such as 14 followed by 1, marks a lost packet. The PES under
        // way is then counted as truncated rather than visited.
        if (s.lastCounter >= 0 && counter != ((s.lastCounter + 1) & 0x0F))
            s.broken = true;
        s.lastCounter = counter;
        // A unit start first finishes this PID's previous PES, then begins the new one.
        if (unitStart) {
            Finish(pid, s);
            Start(s, payload, size, offset);
        } else if (s.active && !s.broken && !s.oversize) {
            Append(s, payload, size);
        }
        // A PES with a declared length finishes as soon as it is complete. An unbounded one waits
        // for the next unit start or for End.
        if (s.active && s.header.payloadLength != 0 && s.data.size() >= s.header.payloadLength)
            Finish(pid, s);
    }

    bool Taken() const { return taken_; }

    void End()
    {
        // Finishes each PES still open when the packets run out.
        for (auto& [pid, s] : pes_)
            Finish(pid, s);
    }

private:
    void ReadAssociationTable(const std::uint8_t* p, std::size_t n)
    {
        const std::uint8_t* s = nullptr;
        std::size_t length = 0;
        if (!Section(p, n, 0x00, &s, &length))
            return;
        // Entries of 4 bytes follow the 8-byte section header. Program 0 names the network PID
        // rather than a map table, so it is skipped.
        for (std::size_t i = 8; i + 4 <= length; i += 4) {
            const int program = BE16(s + i);
            const int pid = BE16(s + i + 2) & 0x1FFF;
            if (program != 0)
                mapPids_[std::size_t(pid)] = true;
        }
    }

    void ReadMapTable(const std::uint8_t* p, std::size_t n)
    {
        const std::uint8_t* s = nullptr;
        std::size_t length = 0;
        if (!Section(p, n, 0x02, &s, &length) || length < 12)
            return;
        // Stream entries start after the 12-byte header and the program info, whose length is the
        // low 12 bits of bytes 10..11. Each entry holds a type, a PID and an info length, which
        // moves i to the next entry.
        std::size_t i = 12 + (BE16(s + 10) & 0x0FFF);
        while (i + 5 <= length) {
            const int pid = BE16(s + i + 1) & 0x1FFF;
            types_[std::size_t(pid)] = s[i];
            i += 5 + (BE16(s + i + 3) & 0x0FFF);
        }
    }

    // The table section a packet starts (pointer field first), without its CRC: false when it is
    // not a section of that table or does not fit the packet.
    bool Section(const std::uint8_t* p, std::size_t n, int tableId, const std::uint8_t** section, std::size_t* length)
    {
        // The pointer field gives the number of bytes to skip before the section.
        const std::size_t at = 1 + std::size_t(p[0]);
        if (at + 3 > n || p[at] != tableId)
            return false;
        // The section length counts the bytes after the 3-byte header. The CRC's 4 bytes are left
        // out of *length.
        const std::size_t total = 3 + (BE16(p + at + 1) & 0x0FFF);
        if (total < 12 || at + total > n) {
            ++counts_.malformed;
            return false;
        }
        *section = p + at;
        *length = total - 4;
        return true;
    }

    void Start(PesState& s, const std::uint8_t* p, std::size_t n, std::uint64_t offset)
    {
        // All state is reset first, so a PES whose header fails stays inactive and its later
        // packets are dropped.
        s.active = s.broken = s.oversize = false;
        s.header = PesHeader{};
        s.offset = offset;
        s.data.clear();
        if (!ReadPesHeader(p, n, &s.header)) {
            ++counts_.malformed;
            return;
        }
        s.active = true;
        // A declared length over kMaxTsPesBytes is marked oversize at once: no bytes are kept, and
        // Finish counts it malformed.
        if (s.header.payloadLength > kMaxTsPesBytes) {
            s.oversize = true;
            return;
        }
        Append(s, p + s.header.headerSize, n - s.header.headerSize);
    }

    void Append(PesState& s, const std::uint8_t* p, std::size_t n)
    {
        std::size_t take = n;
        if (s.header.payloadLength != 0)
            take = std::min(take, s.header.payloadLength - std::min(s.header.payloadLength, s.data.size()));
        // Growing past the limit drops the data and marks the PES oversize.
        if (s.data.size() + take > kMaxTsPesBytes) {
            s.oversize = true;
            s.data.clear();
            return;
        }
        s.data.insert(s.data.end(), p, p + take);
    }

    void Finish(int pid, PesState& s)
    {
        if (!s.active)
            return;
        s.active = false;
        // Oversize counts as malformed, and a lost packet or short data as truncated. Only
        // complete PES reach the visitor.
        if (s.oversize)
            ++counts_.malformed;
        else if (s.broken || (s.header.payloadLength != 0 && s.data.size() < s.header.payloadLength))
            ++counts_.truncated;
        else {
            TsPes pes;
            pes.pid = pid;
            pes.streamType = types_[std::size_t(pid)];
            pes.streamId = s.header.streamId;
            pes.hasPts = s.header.hasPts;
            pes.pts = s.header.pts;
            pes.offset = s.offset;
            // The data pointer holds only during the visit, since the buffer is reused for the
            // PID's next PES.
            pes.data = s.data.data();
            pes.size = s.data.size();
            // Becomes true once any visit returns true, and stays true.
            taken_ |= visit_(pes);
        }
        // Clearing the flags keeps a loss or oversize from carrying over to the next PES.
        s.broken = s.oversize = false;
    }

    GpsReadCounts& counts_;
    // This is a reference to the caller's visitor, so the assembler must not outlive the
    // ForEachTsPes call that owns it.
    const std::function<bool(const TsPes&)>& visit_;
    std::bitset<kPidCount> mapPids_;
    std::array<int, kPidCount> types_;
    std::map<int, PesState> pes_;
    bool taken_ = false;
};

}  // namespace

bool IsTransportStream(const ByteSource& file) { return DetectLayout(file).stride != 0; }

void ForEachTsPes(const ByteSource& file, GpsReadCounts& counts, const std::function<bool(const TsPes&)>& visit)
{
    const Layout layout = DetectLayout(file);
    if (layout.stride == 0)
        return;
    PacketWalker walker(file, layout, 0, file.Size());
    PesAssembler assembler(counts, visit);
    const std::uint8_t* packet = nullptr;
    std::uint64_t offset = 0;
    bool resynced = false;
    while (walker.Next(&packet, &offset, &resynced)) {
        // offset is the packet's file offset, so the limit is on bytes walked. A visitor that
        // never returns true ends the walk at kTsProbeBytes.
        if (offset >= kTsProbeBytes && !assembler.Taken())
            return;  // none of the caller's packets where a camera would have written many
        // Each resync counts once as malformed, however many bytes were skipped.
        if (resynced)
            ++counts.malformed;
        assembler.Packet(packet, offset);
    }
    // PES still open at the end, including an unbounded last one, are finished and visited here.
    assembler.End();
}

std::int64_t TsTimes::SecondOf(std::int64_t pts) const
{
    // The difference is wrapped into [0, 2^33), so a counter that rolled over between first and
    // pts still gives a small distance.
    std::int64_t d = ((pts - first) % kPtsRange + kPtsRange) % kPtsRange;
    // A wrapped difference in the upper half of the range is read as a time before first.
    if (d >= kPtsRange / 2)
        d -= kPtsRange;  // before the start
    // Division rounds down, toward minus infinity. For example, 45000 ticks give second 0, -45000
    // give -1, and 90000 give 1.
    return d >= 0 ? d / 90000 : -((-d + 89999) / 90000);
}

double TsTimes::Seconds() const
{
    // Wrapped the same way, so a counter that rolled over once still yields the span. For example,
    // 8589934000 to 600 gives 1192 ticks.
    const std::int64_t d = ((last - first) % kPtsRange + kPtsRange) % kPtsRange;
    return double(d) / 90000.0;
}

TsTimes TransportStreamTimes(const ByteSource& file)
{
    TsTimes out;
    const Layout layout = DetectLayout(file);
    if (layout.stride == 0)
        return out;
    struct Edge {
        bool pts = false, pcr = false;
        std::int64_t ptsValue = 0, pcrValue = 0;
    };
    // Within a stretch of the file: the earliest (or latest) time stamp of each kind.
    const auto scan = [&](std::uint64_t begin, std::uint64_t end, bool latest) {
        Edge e;
        PacketWalker walker(file, layout, begin, end);
        const std::uint8_t* p = nullptr;
        std::uint64_t offset = 0;
        bool resynced = false;
        // keep holds the smallest value for the head scan and the largest for the tail scan.
        const auto keep = [latest](bool& have, std::int64_t& value, std::int64_t v) {
            if (!have || (latest ? v > value : v < value))
                value = v;
            have = true;
        };
        while (walker.Next(&p, &offset, &resynced)) {
            std::int64_t pcr = 0;
            if (PcrOf(p, &pcr))
                keep(e.pcr, e.pcrValue, pcr);
            const std::uint8_t* payload = nullptr;
            std::size_t size = 0;
            PesHeader h;
            // Only a packet that starts a unit can hold a PES header with a time stamp.
            if ((p[1] & 0x40) && Payload(p, &payload, &size) && ReadPesHeader(payload, size, &h) && h.hasPts)
                keep(e.pts, e.ptsValue, h.pts);
        }
        return e;
    };
    const std::uint64_t size = file.Size();
    // On a file of 2 MiB or less, the head and tail scans both cover the whole file.
    const Edge head = scan(0, std::min(size, kEdgeBytes), false);
    const Edge tail = scan(size > kEdgeBytes ? size - kEdgeBytes : 0, size, true);
    // Presentation times are preferred, and clock references are used only when either end lacks
    // one. With neither, out keeps its default values.
    if (head.pts && tail.pts) {
        out = {true, head.ptsValue, tail.ptsValue};
    } else if (head.pcr && tail.pcr) {
        out = {true, head.pcrValue, tail.pcrValue};
    }
    return out;
}
