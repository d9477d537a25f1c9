// GoPro's metadata track: key-length-value records ('gpmd' samples) with GPS5 or GPS9 fixes and
// ACCL acceleration, each sample spread over the media time it covers.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include <cmath>
#include <optional>

using namespace family;

namespace {

// One record header from the sample bytes: a four-character key, a type (0 for a container), a
// one-byte struct size and a 16-bit repeat count. data points just past the 8-byte header. The
// payload is structSize * repeat bytes, padded to a multiple of 4.
struct Klv {
    std::uint32_t key;
    char type;
    std::size_t structSize;
    std::size_t repeat;
    const std::uint8_t* data;
};

// The values of one stream, gathered until its end.
struct GpmfStream {
    // The stream's SCAL divisors by field position, at most 16 of them.
    std::vector<double> scale;
    int fix = -1;  // GPSF; -1 when the stream has none
    // The minimum value marks "no usable GPSU"; later code tests for exactly this value.
    std::int64_t utcMs = std::numeric_limits<std::int64_t>::min();
    // These point into the sample's bytes, so the stream must be finished before those bytes go
    // away, which WalkKlv ensures by calling FinishStream straight after each STRM.
    std::optional<Klv> gps5, gps9, accl;
};

// Picks the divisor for field i. With no SCAL it returns 1, a missing index reuses the last value,
// and a zero becomes 1 so no division is by zero. With SCAL {1e7, 1e7, 1000, 1000, 100}, i = 6
// gives 100.
double Scale(const std::vector<double>& s, std::size_t i)
{
    const double v = s.empty() ? 1.0 : i < s.size() ? s[i] : s.back();
    return v == 0 ? 1.0 : v;
}

// Reads one big-endian value of the given type. Any other type reads as 0.
double ReadValue(char type, const std::uint8_t* p)
{
    switch (type) {
    case 'l': return double(std::int32_t(BE32(p)));
    case 'L': return double(BE32(p));
    case 's': return double(std::int16_t(BE16(p)));
    case 'S': return double(BE16(p));
    case 'b': return double(std::int8_t(p[0]));
    case 'B': return double(p[0]);
    default: return 0;
    }
}

// Returns 0 for any other type, which the callers treat as unsupported.
std::size_t TypeSize(char type)
{
    switch (type) {
    case 'l':
    case 'L': return 4;
    case 's':
    case 'S': return 2;
    case 'b':
    case 'B': return 1;
    default: return 0;
    }
}

// "yymmddhhmmss.sss"
std::int64_t GpsUtc(const Klv& item)
{
    // Needs 16 characters. The character at 12 is not checked. "230415123456.789" becomes
    // 2023-04-15 12:34:56.789 in milliseconds.
    if (item.structSize * item.repeat < 16)
        return std::numeric_limits<std::int64_t>::min();
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const char a = char(item.data[2 * i]), b = char(item.data[2 * i + 1]);
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return std::numeric_limits<std::int64_t>::min();
        v[i] = (a - '0') * 10 + (b - '0');
    }
    int ms = 0;
    for (int i = 13; i < 16; ++i) {
        const char c = char(item.data[i]);
        if (c < '0' || c > '9')
            return std::numeric_limits<std::int64_t>::min();
        ms = ms * 10 + (c - '0');
    }
    // The day is not checked against the month's length, and a leap second of 60 is allowed.
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 60)
        return std::numeric_limits<std::int64_t>::min();
    return (DaysFromCivil(2000 + v[0], v[1], v[2]) * 86400 + v[3] * 3600 + v[4] * 60 + v[5]) * 1000 + ms;
}

// Carries the sample's media span and the table that all of its streams write into.
struct GpmfContext {
    double start;    // media seconds where the sample starts
    double seconds;  // its length
    GpsSecondTable& table;
};

// First counts each GPS5, GPS9 and ACCL item once, as read or malformed. It then spreads the
// item's repeat entries evenly over the sample: entry j falls at start + seconds * j / n, floored
// to a whole second. For example, start 10.5, seconds 1.001, n = 18 and j = 9 gives 11.0005, so
// second 11.
void FinishStream(const GpmfStream& s, const GpmfContext& c)
{
    auto at = [&](std::size_t j, std::size_t n) { return c.start + c.seconds * double(j) / double(n); };
    GpsReadCounts& counts = c.table.counts;
    if (s.gps5)
        ++(s.gps5->structSize == 20 && s.gps5->type == 'l' ? counts.read : counts.malformed);
    if (s.gps9)
        ++(s.gps9->structSize == 32 ? counts.read : counts.malformed);
    if (s.accl)
        ++(TypeSize(s.accl->type) > 0 && s.accl->structSize == 3 * TypeSize(s.accl->type) ? counts.read
                                                                                          : counts.malformed);
    // GPS5 is taken only as 20-byte structs of signed 32-bit values. GPS9 is checked by size
    // alone. A repeat of 0 skips the loop, so n never divides.
    if (s.gps5 && s.gps5->structSize == 20 && s.gps5->type == 'l') {
        const std::size_t n = s.gps5->repeat;
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint8_t* p = s.gps5->data + j * 20;
            GpsReading r;
            r.latitude = double(std::int32_t(BE32(p))) / Scale(s.scale, 0);
            r.longitude = double(std::int32_t(BE32(p + 4))) / Scale(s.scale, 1);
            r.kmh = double(std::int32_t(BE32(p + 12))) / Scale(s.scale, 3) * 3.6;
            r.hasSpeed = true;
            // A stream's GPSF decides the fix when present; otherwise any nonzero position counts
            // as one.
            const bool fix = s.fix >= 0 ? s.fix > 0 : (r.latitude != 0 || r.longitude != 0);
            r.valid = fix && std::fabs(r.latitude) <= 90 && std::fabs(r.longitude) <= 180 && r.kmh >= 0;
            if (!r.valid)
                r = GpsReading{};
            // A reading without a fix is emptied, but it still gets the GPSU time, offset by its
            // share of the sample's length.
            if (s.utcMs != std::numeric_limits<std::int64_t>::min())
                r.utcMs = s.utcMs + std::int64_t(c.seconds * 1000 * double(j) / double(n));
            c.table.AddFix(std::int64_t(std::floor(at(j, n))), r);
        }
    }
    if (s.gps9 && s.gps9->structSize == 32) {
        // latitude, longitude, altitude, 2-D and 3-D speed, days since 2000, seconds of the day
        // (32-bit each), then DOP and fix (16-bit).
        const std::size_t n = s.gps9->repeat;
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint8_t* p = s.gps9->data + j * 32;
            GpsReading r;
            r.latitude = double(std::int32_t(BE32(p))) / Scale(s.scale, 0);
            r.longitude = double(std::int32_t(BE32(p + 4))) / Scale(s.scale, 1);
            r.kmh = double(std::int32_t(BE32(p + 12))) / Scale(s.scale, 3) * 3.6;
            r.hasSpeed = true;
            const double days = double(std::int32_t(BE32(p + 20))) / Scale(s.scale, 5);
            const double secs = double(std::int32_t(BE32(p + 24))) / Scale(s.scale, 6);
            // The fix is the 16-bit value at 30, divided by the ninth SCAL entry.
            const int fix = int(BE16(p + 30) / Scale(s.scale, 8));
            r.valid = fix > 0 && std::fabs(r.latitude) <= 90 && std::fabs(r.longitude) <= 180 && r.kmh >= 0;
            if (!r.valid)
                r = GpsReading{};
            // Days must be below 100 * 366 and seconds below 86401; otherwise the reading keeps no
            // UTC time.
            if (days >= 0 && days < 100 * 366 && secs >= 0 && secs < 86401)
                r.utcMs = (DaysFromCivil(2000, 1, 1) + std::int64_t(days)) * kMsPerDay + std::int64_t(secs * 1000);
            c.table.AddFix(std::int64_t(std::floor(at(j, n))), r);
        }
    }
    // Each struct holds three values of one type, scaled by SCAL entries 0, 1 and 2 and divided by
    // standard gravity.
    if (s.accl && s.accl->structSize == 3 * TypeSize(s.accl->type) && TypeSize(s.accl->type) > 0) {
        const std::size_t w = TypeSize(s.accl->type);
        const std::size_t n = s.accl->repeat;
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint8_t* p = s.accl->data + j * 3 * w;
            c.table.AddAcceleration(std::int64_t(std::floor(at(j, n))),
                                    ReadValue(s.accl->type, p) / Scale(s.scale, 0) / kGravity,
                                    ReadValue(s.accl->type, p + w) / Scale(s.scale, 1) / kGravity,
                                    ReadValue(s.accl->type, p + 2 * w) / Scale(s.scale, 2) / kGravity);
        }
    }
}

// Walks the records in [p, end): containers (type 0) are entered up to a small depth; the
// values of a stream are gathered in `stream` and read when the stream ends.
void WalkKlv(const std::uint8_t* p, const std::uint8_t* end, int depth, GpmfStream* stream, const GpmfContext& c)
{
    // Caps recursion, so deeply nested containers are skipped rather than walked.
    if (depth > 8)
        return;
    while (end - p >= 8) {
        Klv item{BE32(p), char(p[4]), p[5], BE16(p + 6), p + 8};
        const std::size_t length = item.structSize * item.repeat;
        const std::size_t padded = (length + 3) & ~std::size_t(3);
        // The loop guarantees at least 8 bytes remain, so the subtraction cannot wrap. A payload
        // that overruns the container ends the walk of this container.
        if (padded > std::size_t(end - p) - 8) {
            // Cut short or damaged: nothing after it in this container can be trusted.
            ++c.table.counts.truncated;
            return;
        }
        // A zero key ends this container's walk as malformed.
        if (item.key == 0) {
            ++c.table.counts.malformed;
            return;
        }
        if (item.type == 0) {
            // Each STRM gets a fresh stream, finished as soon as its contents are walked. Other
            // containers pass the current stream through. At the top level that stream is null, so
            // values outside any STRM are ignored.
            if (item.key == Code("STRM")) {
                GpmfStream inner;
                WalkKlv(item.data, item.data + length, depth + 1, &inner, c);
                FinishStream(inner, c);
            } else {
                WalkKlv(item.data, item.data + length, depth + 1, stream, c);
            }
        } else if (stream) {
            const std::size_t w = TypeSize(item.type);
            // The struct size must be a whole number of values. The new SCAL replaces any earlier
            // one in the stream.
            if (item.key == Code("SCAL") && w > 0 && item.structSize % w == 0) {
                stream->scale.clear();
                for (std::size_t i = 0; i < length / w && i < 16; ++i)
                    stream->scale.push_back(ReadValue(item.type, item.data + i * w));
            } else if (item.key == Code("GPSF") && w > 0 && length >= w) {
                stream->fix = int(ReadValue(item.type, item.data));
            } else if (item.key == Code("GPSU") && item.type == 'U') {
                stream->utcMs = GpsUtc(item);
            } else if (item.key == Code("GPS5")) {
                stream->gps5 = item;
            } else if (item.key == Code("GPS9")) {
                stream->gps9 = item;
            } else if (item.key == Code("ACCL")) {
                stream->accl = item;
            }
        }
        p += 8 + padded;
    }
    // Leftover bytes too few for a header (1 to 7) count as truncated.
    if (p != end)
        ++c.table.counts.truncated;  // less than a record header left
}

}  // namespace

// Rejects a start or length that is not finite, and a negative length. The walk begins with no
// stream, so only values inside STRM containers are read.
void ReadGpmfSample(const std::uint8_t* data, std::size_t size, double startSecond, double seconds,
                    GpsSecondTable& table)
{
    if (!std::isfinite(startSecond) || !std::isfinite(seconds) || seconds < 0)
        return;
    const GpmfContext c{startSecond, seconds, table};
    WalkKlv(data, data + size, 0, nullptr, c);
}

void ReadGpmfTrack(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.movie)
        return;
    const BoxReader& movie = *input.movie;
    // Only tracks with a 'meta' handler and 'gpmd' format are read, and tracks beyond the known
    // formats are never considered.
    for (std::size_t t = 0; t < movie.TrackCount() && t < input.formats.size(); ++t) {
        const BoxTrack& track = movie.TrackAt(t);
        if (track.HandlerType() != Code("meta") || input.formats[t] != Code("gpmd"))
            continue;
        // Sample by sample through their time spans.
        ForEachTrackSample(input, track, 16u << 20, table.counts, [&](const TrackSample& sample) {
            ReadGpmfSample(sample.data, sample.size, sample.start, sample.duration, table);
            return true;
        });
        // Stops at the first matching track that added anything to the table.
        if (!table.Empty())
            return;
    }
}
