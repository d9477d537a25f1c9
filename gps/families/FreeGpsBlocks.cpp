/*
 * Finds the camera GPS blocks stored as 'free' boxes and hands each one to a caller's visit
 * function. ForEachFreeGpsBlock first tries the 'gps ' index in the movie box. Only if visit takes
 * none of those blocks does it reset the running index and scan the top-level boxes and 'mdat'
 * data instead. Both paths feed one Visitor, which reads every block into a single reused buffer.
 * So a FreeGpsBlock's data pointer holds only for the duration of that one visit call, and no path
 * offers more than kMaxBlocks blocks.
 */
#include "gps/families/FreeGpsBlocks.h"

#include "engine/BoxReaderGps.h"
#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"

#include <algorithm>
#include <vector>

using namespace family;

namespace {

// Blocks come one a second, sometimes a few; an index claiming more is cut here.
constexpr std::uint64_t kMaxBlocks = std::uint64_t(kMaxGpsSeconds) * 4;
// The scan skips any top-level box that starts at or after 64 MiB, and it cuts 'mdat' data off at
// that point.
constexpr std::uint64_t kScanLimit = 64u << 20;

// Holds references to the file and the caller's callback, so it must not outlive the
// ForEachFreeGpsBlock call. index counts every block offered, and taken counts those visit
// accepted.
struct Visitor {
    const ByteSource& file;
    std::size_t maxBytes;
    const std::function<bool(std::size_t, const FreeGpsBlock&)>& visit;
    std::vector<std::uint8_t> bytes;
    std::size_t index = 0;
    std::size_t taken = 0;

    // Reads up to maxBytes of the box at offset. A stated size below 8 (including 0 when the size
    // cannot be read) means "read maxBytes". The end of the file can cut the read short. For
    // example, a size of 0x200 with maxBytes 256 and 1000 bytes left gives want 256 and have 256,
    // so the block is complete.
    void Block(std::uint64_t offset)
    {
        FreeGpsBlock block;
        block.offset = offset;
        if (offset < file.Size()) {
            std::uint8_t head[4];
            const std::uint64_t boxSize = file.ReadAt(offset, head, 4).ok() ? BE32(head) : 0;
            const std::uint64_t want = std::min<std::uint64_t>(boxSize < 8 ? maxBytes : boxSize, maxBytes);
            const std::uint64_t have = std::min<std::uint64_t>(want, file.Size() - offset);
            bytes.resize(std::size_t(have));
            if (have > 0 && file.ReadAt(offset, bytes.data(), bytes.size()).ok()) {
                block.data = bytes.data();
                block.size = bytes.size();
                block.complete = have == want;
            }
        }
        // The block is offered even when it lies past the end or could not be read, with null data
        // and size 0, so index still advances once per offset.
        taken += visit(index++, block) ? 1 : 0;
    }
};

// The index payload is an 8-byte header whose second 32-bit word is the entry count, followed by
// 8-byte entries; only each entry's first 32 bits, the offset, is used. The count is capped by the
// entries that fit. A 40-byte payload claiming 10 entries yields min(10, 4) = 4.
void FromIndex(const ByteSource& file, Visitor& v)
{
    BoxSpan moov, index;
    if (!FindMovieBox(file, &moov) || !FindChild(file, moov, Code("gps "), &index) || index.PayloadSize() < 8)
        return;
    std::uint8_t head[8];
    if (!file.ReadAt(index.payload, head, sizeof head).ok())
        return;
    const std::uint64_t count = std::min({std::uint64_t(BE32(head + 4)), (index.PayloadSize() - 8) / 8, kMaxBlocks});
    std::vector<std::uint8_t> entries;
    // If count * 8 exceeds kMaxTextBytes, ReadBytes fails and no block is offered from the index.
    if (!ReadBytes(file, index.payload + 8, count * 8, &entries))
        return;
    for (std::uint64_t i = 0; i < count; ++i)
        v.Block(BE32(entries.data() + i * 8));
}

void FromScan(const ByteSource& file, Visitor& v)
{
    // The blocks lie among the media data: look for "free" + "GPS " after a size, in the boxes
    // at the top of the file that hold data, within the first 64 MiB.
    std::vector<BoxSpan> top;
    ListBoxes(file, 0, file.Size(), 4096, &top);
    constexpr std::size_t kChunk = 1u << 20;
    std::vector<std::uint8_t> chunk;
    std::vector<std::uint64_t> found;
    const std::uint8_t pattern[8] = {'f', 'r', 'e', 'e', 'G', 'P', 'S', ' '};
    for (const BoxSpan& box : top) {
        if (box.start >= kScanLimit || v.index >= kMaxBlocks)
            break;
        // A top-level 'free' box is offered without checking for "GPS "; visit decides whether it
        // is a GPS block.
        if (box.type == Code("free")) {
            v.Block(box.start);
            continue;
        }
        if (box.type != Code("mdat"))
            continue;
        const std::uint64_t end = std::min(box.end, kScanLimit);
        for (std::uint64_t pos = box.payload; pos + 4 < end && v.index < kMaxBlocks; pos += kChunk) {
            // Each chunk overlaps the next by the pattern's length less one.
            const std::size_t n = std::size_t(std::min<std::uint64_t>(kChunk + 7, end - pos));
            // The buffer only grows, so the last, shorter chunk reuses the earlier allocation.
            chunk.resize(std::max(chunk.size(), n));
            if (!file.ReadAt(pos, chunk.data(), n).ok())
                break;
            found.clear();
            const std::uint8_t* p = chunk.data();
            const std::uint8_t* last = chunk.data() + n;
            // A match needs all 8 bytes. One that begins in the 7-byte overlap cannot complete in
            // this chunk, so each match is found in exactly one chunk.
            while ((p = std::search(p, last, pattern, pattern + 8)) != last) {
                const std::uint64_t at = pos + std::uint64_t(p - chunk.data());
                // The block starts at its 4-byte size field before "free", so a match within the
                // first 4 bytes of the file has no start and is dropped.
                if (at >= 4)
                    found.push_back(at - 4);
                ++p;
            }
            // Visited after the search: a visit reads the block into the visitor's own buffer.
            for (std::uint64_t at : found)
                if (v.index < kMaxBlocks)
                    v.Block(at);
        }
    }
}

}  // namespace

// Scanning runs only when the index offered nothing that visit took. The index is reset so the
// scanned blocks are numbered from 0 again.
void ForEachFreeGpsBlock(const ByteSource& file, std::size_t maxBytes,
                         const std::function<bool(std::size_t index, const FreeGpsBlock& block)>& visit)
{
    Visitor v{file, maxBytes, visit, {}, 0, 0};
    FromIndex(file, v);
    if (v.taken == 0) {
        v.index = 0;
        FromScan(file, v);
    }
}
