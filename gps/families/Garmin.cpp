// Garmin: two layouts, both big-endian, coordinates as signed 32-bit semicircles (x 180 / 2^31
// degrees) and the speed in mph.
//  - 'PNDM' records in a text or subtitle track (after the sample's 16-bit length, sometimes behind a
//    32-bit size): the speed at 8, latitude at 12, longitude at 16. No time of day; a sample's media
//    time gives its second.
//  - The GPS 'uuid' box in the movie box: after the 16-byte uuid and 17 bytes of header, 20-byte
//    records of the UTC time (seconds since 1904), the speed at 4, latitude at 12, longitude at 16.
//    Record k belongs to second k.
// A record whose position is 0, 0 has no fix.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include "engine/BoxReaderGps.h"

#include <cmath>
#include <cstring>

using namespace family;

namespace {

constexpr std::uint8_t kGpsUuid[16] = {0x9b, 0x63, 0x0f, 0x8d, 0x63, 0x74, 0x40, 0xec,
                                       0x82, 0x04, 0xbc, 0x5f, 0xf5, 0x09, 0x17, 0x28};
constexpr std::size_t kUuidRecords = 33;
constexpr std::size_t kUuidRecord = 20;
constexpr double kSemicircle = 180.0 / 2147483648.0;
constexpr double kMph = 1.609344;
constexpr std::int64_t k1904 = 2082844800;  // seconds from 1904-01-01 to 1970-01-01

// Speed at 0, latitude at 4, longitude at 8 of p. False when the position is impossible.
bool Position(const std::uint8_t* speed, const std::uint8_t* position, GpsReading* r)
{
    const std::int32_t lat = std::int32_t(BE32(position)), lon = std::int32_t(BE32(position + 4));
    *r = GpsReading{};
    if (lat == 0 && lon == 0)
        return true;
    r->latitude = lat * kSemicircle;
    r->longitude = lon * kSemicircle;
    if (std::fabs(r->latitude) > 90)
        return false;
    r->valid = r->hasSpeed = true;
    r->kmh = BE16(speed) * kMph;
    return true;
}

bool ReadUuid(const ByteSource& file, GpsSecondTable& table)
{
    BoxSpan moov;
    std::vector<BoxSpan> children;
    if (!FindMovieBox(file, &moov))
        return false;
    ListChildren(file, moov, 4096, &children);
    for (const BoxSpan& box : children) {
        std::vector<std::uint8_t> b;
        if (box.type != Code("uuid") || box.PayloadSize() < sizeof kGpsUuid ||
            !ReadBytes(file, box.payload, box.PayloadSize(), &b) || std::memcmp(b.data(), kGpsUuid, 16) != 0)
            continue;
        std::size_t k = 0;
        for (std::size_t at = kUuidRecords; at < b.size() && k < std::size_t(kMaxGpsSeconds); at += kUuidRecord, ++k) {
            if (b.size() - at < kUuidRecord) {
                ++table.counts.truncated;
                break;
            }
            GpsReading r;
            if (!Position(b.data() + at + 4, b.data() + at + 12, &r)) {
                ++table.counts.malformed;
                continue;
            }
            const std::int64_t t = BE32(b.data() + at);
            if (t > k1904)
                r.utcMs = (t - k1904) * 1000;
            ++table.counts.read;
            table.AddFix(std::int64_t(k), r);
        }
        if (!table.Empty())
            return true;
    }
    return false;
}

}  // namespace

void ReadGarmin(const GpsInput& input, GpsSecondTable& table)
{
    if (input.movie) {
        for (std::size_t t = 0; t < input.movie->TrackCount() && table.Empty(); ++t) {
            const BoxTrack& track = input.movie->TrackAt(t);
            if (!IsTextTrack(track, t < input.formats.size() ? input.formats[t] : 0))
                continue;
            ForEachTrackSample(input, track, 4096, table.counts, [&](const TrackSample& sample) {
                std::string_view s = SampleText(sample);
                const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
                std::size_t skip = 0;
                if (s.size() >= 8 && s.substr(4, 4) == "PNDM" && p[0] == 0)
                    skip = 4;
                else if (s.substr(0, 4) != "PNDM")
                    return true;
                GpsReading r;
                if (s.size() < skip + 20)
                    ++table.counts.truncated;
                else if (!Position(p + skip + 8, p + skip + 12, &r))
                    ++table.counts.malformed;
                else {
                    ++table.counts.read;
                    table.AddFix(std::int64_t(sample.start), r);
                }
                return true;
            });
        }
    }
    if (table.Empty() && input.file)
        ReadUuid(*input.file, table);
}
