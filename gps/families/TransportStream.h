#pragma once
// MPEG transport streams (.TS): 188-byte packets (192 with a 4-byte time code in front), each
// starting with the sync byte 0x47. The program association table names the program map tables,
// which list the program's streams; cameras put their GPS in PES packets of private streams,
// some of them on a PID no table lists. Read through bounded positioned reads, never whole.

#include "engine/BoxReader.h"
#include "gps/GpsReaders.h"

#include <cstdint>
#include <functional>

/// One PES packet of a data stream, its payload reassembled from its transport packets.
struct TsPes {
    int pid = 0;
    int streamType = -1;  ///< from the program map table; -1 when no table lists the PID
    int streamId = 0;     ///< the PES stream id (0xBD private stream 1, 0xBF private stream 2, ...)
    bool hasPts = false;
    std::int64_t pts = 0;                ///< presentation time, 90 kHz
    std::uint64_t offset = 0;            ///< the file offset of its first transport packet
    const std::uint8_t* data = nullptr;  ///< the payload after the PES header
    std::size_t size = 0;
};

/// The largest PES payload of a data stream that is reassembled; a larger one is skipped as
/// malformed (GPS records are a few hundred bytes).
constexpr std::size_t kMaxTsPesBytes = 64u << 10;

/// True when the source starts with transport stream packets: the sync byte at four packets in a
/// row, of 188 or 192 bytes.
bool IsTransportStream(const ByteSource& file);

/// Calls visit with every whole PES packet of the data streams, in file order: PIDs no program
/// map table lists, and listed streams that are neither video nor audio. visit returns whether
/// the packet was of the caller's kind; when none was within the first kTsProbeBytes the rest of
/// the file is not read (a camera writes its GPS packets from the start, several a megabyte).
/// Packets lost (a gap in the continuity counter) or a PES cut short count as truncated, a PES
/// larger than kMaxTsPesBytes or a lost sync byte as malformed; reading goes on at the next sync
/// byte.
void ForEachTsPes(const ByteSource& file, GpsReadCounts& counts, const std::function<bool(const TsPes&)>& visit);
constexpr std::uint64_t kTsProbeBytes = 32u << 20;

/// The stream's time stamps, 90 kHz: the earliest presentation time within the first 2 MiB (the
/// movie's start, as players take it) and the latest within the last 2 MiB; program clock
/// references where no PES carries a time.
struct TsTimes {
    bool found = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    /// Whole seconds from the start to the given 90 kHz time (33-bit wrap-around taken into
    /// account); negative before the start.
    std::int64_t SecondOf(std::int64_t pts) const;
    /// The length from the first time stamp to the last, in seconds.
    double Seconds() const;
};
TsTimes TransportStreamTimes(const ByteSource& file);
