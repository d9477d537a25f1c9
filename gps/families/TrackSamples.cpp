/*
 * Walks one track's samples in decode order by asking the track for the sample at a running media
 * time. Each sample's bytes go to a visitor through a shared read window, so neighbouring samples
 * come from one file read. The walk is bounded by a sample count and by media time, and samples
 * too large or lying outside the file are counted and skipped. Two text helpers sit alongside: one
 * recognises text tracks and one strips a text sample's length prefix.
 */
#include "gps/families/TrackSamples.h"

#include "gps/families/FamilyBytes.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace family;

namespace {

// Metadata tracks hold a few dozen samples a second at most; a table that declares more is cut here.
constexpr std::uint64_t kMaxSamples = std::uint64_t(kMaxGpsSeconds) * 32;
// Each window read takes at least 256 KiB, or the sample's size when that is larger, cut at the
// end of the file.
constexpr std::size_t kWindow = 256u << 10;

}  // namespace

void ForEachTrackSample(const GpsInput& input, const BoxTrack& track, std::size_t maxBytes, GpsReadCounts& counts,
                        const std::function<bool(const TrackSample& sample)>& visit)
{
    if (!input.file)
        return;
    const ByteSource& file = *input.file;
    const double scale = track.MediaTimeScale();
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;
    std::int64_t time = 0;
    // The walk stops at kMaxSamples, at a time the track cannot resolve, at a sample with no
    // duration, or at one starting kMaxGpsSeconds or more into the media.
    for (std::uint64_t i = 0; i < kMaxSamples; ++i) {
        SampleLocation where;
        if (!track.FindSample(time, &where).ok() || where.duration <= 0 ||
            double(where.decodeTime) / scale >= double(kMaxGpsSeconds))
            break;
        // The next lookup starts where this sample ends. This is set before the skips below, so a
        // skipped sample does not stall the walk.
        time = where.decodeTime + where.duration;
        if (where.size > maxBytes) {
            ++counts.malformed;
            continue;
        }
        // Written as a subtraction so that offset plus size cannot overflow.
        if (where.offset >= file.Size() || file.Size() - where.offset < where.size) {
            ++counts.truncated;
            continue;
        }
        // The window holds the sample, or is read anew from it.
        if (where.offset < windowStart || where.offset + where.size > windowStart + window.size()) {
            const std::uint64_t n =
                std::min<std::uint64_t>(std::max<std::uint64_t>(kWindow, where.size), file.Size() - where.offset);
            window.resize(std::size_t(n));
            windowStart = where.offset;
            // On a failed read the window is emptied, so the next sample forces a fresh read
            // instead of using stale bytes.
            if (!file.ReadAt(windowStart, window.data(), window.size()).ok()) {
                window.clear();
                ++counts.truncated;
                continue;
            }
        }
        TrackSample sample;
        sample.start = double(where.decodeTime) / scale;
        sample.duration = double(where.duration) / scale;
        // The pointer is into the window and holds only during visit, since the next sample may
        // refill or reallocate the window.
        sample.data = window.data() + (where.offset - windowStart);
        sample.size = where.size;
        if (!visit(sample))
            break;
    }
}

bool IsTextTrack(const BoxTrack& track, std::uint32_t format)
{
    const std::uint32_t handler = track.HandlerType();
    return format == Code("text") || format == Code("tx3g") || format == Code("sbtl") || handler == Code("text") ||
           handler == Code("sbtl") || handler == Code("subt");
}

std::string_view SampleText(const TrackSample& sample)
{
    const char* p = reinterpret_cast<const char*>(sample.data);
    // The first two bytes are taken as a big-endian length only when they match the rest exactly.
    // For example, 00 05 followed by five bytes yields those five; anything else is returned
    // whole.
    if (sample.size >= 2 && std::size_t(BE16(sample.data)) + 2 == sample.size)
        return std::string_view(p + 2, sample.size - 2);
    return std::string_view(p, sample.size);
}
