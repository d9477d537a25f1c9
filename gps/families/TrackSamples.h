#pragma once
// The samples of one track in time order, for the families that keep their GPS in a track of
// their own (subtitle records, metadata records). Samples are read through a window of the file,
// so the many small samples of a track that lie side by side cost one read, not one each.

#include "engine/BoxReader.h"
#include "gps/GpsReaders.h"

#include <cstdint>
#include <functional>

/// One sample as a reader sees it: its bytes and the media time it covers, in seconds.
struct TrackSample {
    double start = 0;
    double duration = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/// Calls visit with each sample of track, in time order, while it returns true. A sample larger than
/// maxBytes is counted malformed and one past the end of the file truncated, and both are skipped.
/// Bounded by kMaxGpsSeconds * 32 samples.
void ForEachTrackSample(const GpsInput& input, const BoxTrack& track, std::size_t maxBytes, GpsReadCounts& counts,
                        const std::function<bool(const TrackSample& sample)>& visit);

/// True for a text or subtitle track: its sample format is 'text', 'tx3g' or 'sbtl', or its handler
/// 'text', 'sbtl' or 'subt'.
bool IsTextTrack(const BoxTrack& track, std::uint32_t format);

/// The text of a text-track sample: without its 16-bit length when that length matches the sample.
std::string_view SampleText(const TrackSample& sample);
