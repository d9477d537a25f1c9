// Nextbase: 32-byte big-endian records, several a second, each behind "$S":
//   2 speed in 1/100 m/s, 4 heading, 6 year, 8 month, 9 day, 10 hour, 11 minute, 12 second x 10 (UTC),
//   15 latitude and 19 longitude as signed decimal degrees x 10^7; 0, 0 when there is no fix.
// They come in 'free' GPS blocks from byte 0x30 on (the block's place in the file gives its
// second), or as the samples of a subtitle track (the sample's media time gives it).

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/FreeGpsBlocks.h"
#include "gps/families/TrackSamples.h"

#include <cstring>

using namespace family;

namespace {

constexpr std::size_t kRecord = 32;
constexpr std::size_t kFirst = 0x30;
constexpr std::size_t kMaxRecords = 64;  // a block holds ten a second, a few seconds at most

bool IsRecord(const std::uint8_t* r) { return r[0] == '$' && r[1] == 'S'; }

// The records in [p, p + size) that follow each other behind "$S", all in one second. Returns
// whether the first is a record at all.
bool ReadRecords(const std::uint8_t* p, std::size_t size, std::int64_t second, GpsSecondTable& table)
{
    if (size < 2 || !IsRecord(p))
        return false;
    for (std::size_t at = 0, n = 0; at + 2 <= size && IsRecord(p + at) && n < kMaxRecords; at += kRecord, ++n) {
        if (size - at < kRecord) {
            ++table.counts.truncated;
            break;
        }
        const std::uint8_t* r = p + at;
        const int year = BE16(r + 6), month = r[8], day = r[9], hour = r[10], minute = r[11];
        const int tenths = BE16(r + 12);
        const std::int32_t lat = std::int32_t(BE32(r + 15)), lon = std::int32_t(BE32(r + 19));
        if (year < 2000 || year > 2200 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
            tenths >= 610 || lat < -900000000 || lat > 900000000 || lon < -1800000000 || lon > 1800000000) {
            ++table.counts.malformed;
            continue;
        }
        GpsReading reading;
        reading.utcMs = (DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60) * 1000 + tenths * 100;
        if (lat != 0 || lon != 0) {
            reading.valid = reading.hasSpeed = true;
            reading.latitude = lat / 1e7;
            reading.longitude = lon / 1e7;
            reading.kmh = BE16(r + 2) / 100.0 * 3.6;
        }
        ++table.counts.read;
        table.AddFix(second, reading);
    }
    return true;
}

}  // namespace

void ReadNextbase(const GpsInput& input, GpsSecondTable& table)
{
    if (input.movie) {
        for (std::size_t t = 0; t < input.movie->TrackCount() && table.Empty(); ++t) {
            const BoxTrack& track = input.movie->TrackAt(t);
            if (!IsTextTrack(track, t < input.formats.size() ? input.formats[t] : 0))
                continue;
            ForEachTrackSample(input, track, kRecord * kMaxRecords + 2, table.counts, [&](const TrackSample& sample) {
                const std::string_view s = SampleText(sample);
                ReadRecords(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), std::int64_t(sample.start),
                            table);
                return true;
            });
        }
    }
    if (!table.Empty() || !input.file)
        return;
    ForEachFreeGpsBlock(*input.file, kFirst + kRecord * kMaxRecords, [&](std::size_t k, const FreeGpsBlock& block) {
        if (block.size < kFirst + 2 || std::memcmp(block.data + 4, "freeGPS ", 8) != 0)
            return false;
        return ReadRecords(block.data + kFirst, block.size - kFirst, std::int64_t(k), table);
    });
}
