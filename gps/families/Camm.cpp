// The camera-motion metadata track (sample format 'camm'): each sample holds records of a 16-bit
// reserved field, a 16-bit type and the type's little-endian values. Read here:
//   type 3: acceleration x, y, z as floats in m/s^2
//   type 5: latitude, longitude, altitude as doubles, decimal degrees (no speed, no time)
//   type 6: GPS time (double, seconds since 1980-01-06), fix type (0 none, 2 2-D, 3 3-D), latitude
//           and longitude (doubles), altitude, accuracies, then velocity east, north, up in m/s
// The other types (angles, exposure, gyroscope, position, magnetic field) are stepped over. A
// sample's records belong to the second its media time starts.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include <cmath>

using namespace family;

namespace {

// The size of each type's record, header included; 0 for an unknown type.
std::size_t RecordSize(std::uint16_t type)
{
    static constexpr std::size_t sizes[] = {16, 12, 16, 16, 16, 28, 60, 16};
    return type < std::size(sizes) ? sizes[type] : 0;
}

// GPS time runs ahead of UTC by the leap seconds since 1980: 18 since 2017.
constexpr std::int64_t kGpsEpoch = 315964800;
constexpr std::int64_t kLeapSeconds = 18;

bool Plausible(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180 &&
           (lat != 0 || lon != 0);
}

}  // namespace

void ReadCammSample(const std::uint8_t* data, std::size_t size, std::int64_t second, GpsSecondTable& table)
{
    for (std::size_t at = 0; at + 4 <= size;) {
        const std::uint16_t type = LE16(data + at + 2);
        const std::size_t n = RecordSize(type);
        if (n == 0) {
            ++table.counts.malformed;  // nothing after an unknown record can be placed
            return;
        }
        if (size - at < n) {
            ++table.counts.truncated;
            return;
        }
        const std::uint8_t* r = data + at;
        at += n;
        if (type == 3) {
            ++table.counts.read;
            table.AddAcceleration(second, LEFloat(r + 4) / kGravity, LEFloat(r + 8) / kGravity,
                                  LEFloat(r + 12) / kGravity);
        } else if (type == 5) {
            GpsReading g;
            g.latitude = LEDouble(r + 4);
            g.longitude = LEDouble(r + 12);
            g.valid = Plausible(g.latitude, g.longitude);
            if (!g.valid && (g.latitude != 0 || g.longitude != 0)) {
                ++table.counts.malformed;
                continue;
            }
            ++table.counts.read;
            table.AddFix(second, g.valid ? g : GpsReading{});
        } else if (type == 6) {
            const double time = LEDouble(r + 4);
            const std::int32_t fixType = std::int32_t(LE32(r + 12));
            GpsReading g;
            if (fixType >= 2) {
                g.latitude = LEDouble(r + 16);
                g.longitude = LEDouble(r + 24);
                const double east = LEFloat(r + 44), north = LEFloat(r + 48);
                g.kmh = std::hypot(east, north) * 3.6;
                if (!Plausible(g.latitude, g.longitude) || !std::isfinite(g.kmh) || g.kmh > 2000) {
                    ++table.counts.malformed;
                    continue;
                }
                g.valid = g.hasSpeed = true;
            }
            if (std::isfinite(time) && time > 0 && time < 4e9)
                g.utcMs = std::int64_t(std::llround((double(kGpsEpoch - kLeapSeconds) + time) * 1000));
            ++table.counts.read;
            table.AddFix(second, g);
        }
    }
}

void ReadCammTrack(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.movie)
        return;
    for (std::size_t t = 0; t < input.movie->TrackCount() && t < input.formats.size() && table.Empty(); ++t) {
        if (input.formats[t] != Code("camm"))
            continue;
        ForEachTrackSample(input, input.movie->TrackAt(t), 1u << 16, table.counts, [&](const TrackSample& sample) {
            ReadCammSample(sample.data, sample.size, std::int64_t(sample.start), table);
            return true;
        });
    }
}
