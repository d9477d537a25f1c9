/*
 * Walks the samples of each track whose format is 'ssmd' and turns those of one family's record
 * size into GPS fixes, filed at the whole second where their media time starts. ForEachSsmdSample
 * drives ForEachTrackSample over each such track. ReadSsmdGpsTrack sorts the samples by size,
 * passes records to ReadSsmdGpsRecord, and holds 12-byte float samples back as acceleration. The
 * acceleration reaches the table only once at least one record of that size has been read.
 */
#include "gps/families/SsmdTrack.h"

#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include <cmath>
#include <vector>

using namespace family;

void ForEachSsmdSample(const GpsInput& input, GpsReadCounts& counts,
                       const std::function<void(const std::uint8_t*, std::size_t, double, double)>& visit)
{
    if (!input.movie)
        return;
    // Formats are indexed by track number. The bound on both counts keeps the index in range, and
    // a track with no entry in input.formats is not visited.
    for (std::size_t t = 0; t < input.movie->TrackCount() && t < input.formats.size(); ++t) {
        if (input.formats[t] != Code("ssmd"))
            continue;
        // The visitor returns true for every sample, so the whole track is walked.
        ForEachTrackSample(input, input.movie->TrackAt(t), 64u << 10, counts, [&](const TrackSample& sample) {
            visit(sample.data, sample.size, sample.start, sample.duration);
            return true;
        });
    }
}

bool ReadSsmdGpsRecord(const std::uint8_t* p, std::size_t size, GpsReading* reading)
{
    if (size < 32)
        return false;
    GpsReading r;
    r.hasSpeed = true;
    const std::uint8_t* t = p + 22;
    // The six time bytes at 22..27 are checked: year 0..99 after 2000, month 1..12, day 1..31,
    // hour 0..23, minute 0..59 and second up to 60, so a leap second passes.
    const bool date = t[0] <= 99 && t[1] >= 1 && t[1] <= 12 && t[2] >= 1 && t[2] <= 31 && t[3] <= 23 && t[4] <= 59 &&
                      t[5] <= 60;
    if (date)
        r.utcMs = (DaysFromCivil(2000 + t[0], t[1], t[2]) * 86400 + t[3] * 3600 + t[4] * 60 + t[5]) * 1000;
    const double lat = LEDouble(p), lon = LEDouble(p + 8);
    if (lat == 4294967295.0) {  // no fix this second
        *reading = r;
        return true;
    }
    // A record with a fix must carry a date and ddmm.mmmm values whose minutes stay under 60. A
    // latitude of 5130.5 passes; 5175.0 fails, since 75 >= 60.
    if (!date || !std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 9000 || std::fabs(lon) > 18000 ||
        std::fmod(std::fabs(lat), 100.0) >= 60 || std::fmod(std::fabs(lon), 100.0) >= 60)
        return false;
    // When both coordinates are zero, the reading is kept without a fix rather than as a point at
    // 0, 0.
    r.valid = lat != 0 || lon != 0;
    if (r.valid) {
        r.latitude = DegreesFromNmea(lat);
        r.longitude = DegreesFromNmea(lon);
        // The 16-bit speed is in knots, and 1.852 turns it into km/h.
        r.kmh = LE16(p + 20) * 1.852;
    }
    *reading = r;
    return true;
}

void ReadSsmdGpsTrack(const GpsInput& input, GpsSecondTable& table, std::size_t recordSize)
{
    struct Accel {
        std::int64_t second;
        double x, y, z;
    };
    std::vector<Accel> accel;
    bool records = false;
    ForEachSsmdSample(input, table.counts, [&](const std::uint8_t* data, std::size_t size, double start, double) {
        // A sample starting at 12.7 s goes to second 12.
        const std::int64_t second = std::int64_t(std::floor(start));
        if (size == recordSize) {
            GpsReading r;
            if (!ReadSsmdGpsRecord(data, size, &r)) {
                ++table.counts.malformed;
                return;
            }
            records = true;
            ++table.counts.read;
            table.AddFix(second, r);
        } else if (size == 12 && accel.size() < std::size_t(kMaxGpsSeconds) * 4) {
            const double x = LEFloat(data), y = LEFloat(data + 4), z = LEFloat(data + 8);
            if (std::fabs(x) < 64 && std::fabs(y) < 64 && std::fabs(z) < 64)  // false for NaN too
                accel.push_back({second, x, y, z});
        }
    });
    if (!records)
        return;  // acceleration alone is no family's mark
    for (const Accel& a : accel)
        table.AddAcceleration(a.second, a.x, a.y, a.z);
}
