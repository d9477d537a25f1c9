#pragma once
// The GPS blocks many cameras keep among their media data: 'free' boxes whose payload starts with
// "GPS ". The movie box may list them in a 'gps ' index (offset and size pairs); without one they
// are found by looking through the first 64 MiB of the file. Several families share the blocks and
// tell their own layout inside them.

#include "engine/BoxReader.h"

#include <cstdint>
#include <functional>

/// One block as a reader sees it: its bytes from the start of its box, at most the number asked
/// for. complete: the box's whole length could be read (or the bytes asked for, when fewer).
struct FreeGpsBlock {
    std::uint64_t offset = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool complete = false;
};

/// Calls visit with the index of each block in file order (from 0, one block a second) and its
/// bytes, through the index, or where it lists none the reader takes, by scanning. visit returns
/// whether it took the block. At most maxBytes of a block are read. Bounded by kMaxGpsSeconds * 4
/// blocks.
void ForEachFreeGpsBlock(const ByteSource& file, std::size_t maxBytes,
                         const std::function<bool(std::size_t index, const FreeGpsBlock& block)>& visit);
