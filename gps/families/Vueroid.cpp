// Vueroid: a track of 72-byte records (sample format 'tvxt' or 'mp4s'), twenty a second, each its
// own sample. No public description of the record was found; the fields read are the ones this
// player assumes (little-endian):
//   0 status 'A'/'V', 1 'N'/'S', 2 'E'/'W', 4 year (16-bit), 6 month, 7 day, 8 hour, 9 minute,
//   10 second (UTC), 12 latitude and 20 longitude (doubles, degrees), 28 speed (float, km/h),
//   40, 44, 48 acceleration x, y, z (floats, g).
// Every field is checked, so a record of another layout is refused rather than misread. Within a
// second the first valid fix counts, and the first acceleration.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include <cmath>

using namespace family;

namespace {

constexpr std::size_t kRecord = 72;

bool ReadRecord(const std::uint8_t* r, std::int64_t second, GpsSecondTable& table)
{
    const char status = char(r[0]), ns = char(r[1]), ew = char(r[2]);
    const int year = LE16(r + 4), month = r[6], day = r[7], hour = r[8], minute = r[9], sec = r[10];
    if ((status != 'A' && status != 'V') || year < 2000 || year > 2200 || month < 1 || month > 12 || day < 1 ||
        day > 31 || hour > 23 || minute > 59 || sec > 60)
        return false;
    const double gx = LEFloat(r + 40), gy = LEFloat(r + 44), gz = LEFloat(r + 48);
    if (!(std::fabs(gx) <= 16 && std::fabs(gy) <= 16 && std::fabs(gz) <= 16))
        return false;
    GpsReading g;
    g.utcMs = (DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + sec) * 1000;
    if (status == 'A') {
        g.latitude = LEDouble(r + 12);
        g.longitude = LEDouble(r + 20);
        g.kmh = LEFloat(r + 28);
        if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || !(std::fabs(g.latitude) <= 90) ||
            !(std::fabs(g.longitude) <= 180) || !(g.kmh >= 0 && g.kmh <= 2000))
            return false;
        g.latitude = std::copysign(g.latitude, ns == 'S' ? -1.0 : 1.0);
        g.longitude = std::copysign(g.longitude, ew == 'W' ? -1.0 : 1.0);
        g.valid = g.hasSpeed = true;
    }
    table.AddFix(second, g);
    table.AddAcceleration(second, gx, gy, gz);
    return true;
}

}  // namespace

void ReadVueroidTrack(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.movie)
        return;
    for (std::size_t t = 0; t < input.movie->TrackCount() && t < input.formats.size() && table.Empty(); ++t) {
        const std::uint32_t format = input.formats[t];
        if (format != Code("tvxt") && format != Code("mp4s"))
            continue;
        ForEachTrackSample(input, input.movie->TrackAt(t), kRecord, table.counts, [&](const TrackSample& sample) {
            if (sample.size != kRecord)
                ++table.counts.truncated;
            else
                ++(ReadRecord(sample.data, std::int64_t(std::floor(sample.start)), table) ? table.counts.read
                                                                                          : table.counts.malformed);
            return true;
        });
    }
}
