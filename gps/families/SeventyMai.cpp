// 70mai: two layouts, neither with a time of day.
//  - A top-level 'GPS ' box (70mai Pro, Midrive) of 36-byte little-endian records: 1, 1, the
//    record's second, the speed in 1/1000 km/h, the latitude's letter and ddmm.mmm x 1000, the
//    longitude's letter and dddmm.mmm x 1000; 36 zero bytes end the list.
//  - 'free' GPS blocks (70mai A810): the status 'A' (or 'V') at byte 30, latitude and longitude as
//    signed 32-bit ddmm.mmmmm x 100000 at 31 and 35, the speed in km/h at 43, "VV" at 51.
// Record or block k belongs to second k.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/FreeGpsBlocks.h"

#include "engine/BoxReaderGps.h"

#include <cmath>
#include <cstring>

using namespace family;

namespace {

constexpr std::size_t kRecord = 36;
constexpr std::size_t kBlockHead = 53;

// ddmm.mmm as a signed number, to degrees; false when the minutes or degrees are impossible.
bool Degrees(double ddmm, double maxDegrees, double* degrees)
{
    const double d = std::trunc(ddmm / 100), minutes = std::fabs(ddmm - d * 100);
    if (minutes >= 60 || std::fabs(d) > maxDegrees)
        return false;
    *degrees = d + std::copysign(minutes / 60, ddmm);
    return std::fabs(*degrees) <= maxDegrees;
}

bool ReadGpsBox(const ByteSource& file, GpsSecondTable& table)
{
    std::vector<BoxSpan> top;
    ListBoxes(file, 0, file.Size(), 4096, &top);
    for (const BoxSpan& box : top) {
        std::vector<std::uint8_t> bytes;
        if (box.type != Code("GPS ") || !ReadBytes(file, box.payload, box.PayloadSize(), &bytes))
            continue;
        const std::uint8_t zero[kRecord] = {};
        std::size_t k = 0;
        for (std::size_t at = 0; at < bytes.size() && k < std::size_t(kMaxGpsSeconds); at += kRecord, ++k) {
            if (bytes.size() - at < kRecord) {
                ++table.counts.truncated;
                break;
            }
            const std::uint8_t* r = bytes.data() + at;
            if (std::memcmp(r, zero, kRecord) == 0)
                break;
            const char ns = char(r[16]), ew = char(r[21]);
            GpsReading reading;
            if (LE32(r) != 1 || LE32(r + 4) != 1) {
                ++table.counts.malformed;
                continue;
            }
            if (ns == 0 && ew == 0) {  // no fix
                ++table.counts.read;
                table.AddFix(std::int64_t(k), reading);
                continue;
            }
            double lat = 0, lon = 0;
            if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || !Degrees(LE32(r + 17) / 1000.0, 90, &lat) ||
                !Degrees(LE32(r + 22) / 1000.0, 180, &lon) || LE32(r + 12) > 1000000) {
                ++table.counts.malformed;
                continue;
            }
            reading.valid = reading.hasSpeed = true;
            reading.latitude = ns == 'S' ? -lat : lat;
            reading.longitude = ew == 'W' ? -lon : lon;
            reading.kmh = LE32(r + 12) / 1000.0;
            ++table.counts.read;
            table.AddFix(std::int64_t(k), reading);
        }
        if (!table.Empty())
            return true;
    }
    return false;
}

}  // namespace

void Read70mai(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file || ReadGpsBox(*input.file, table))
        return;
    ForEachFreeGpsBlock(*input.file, kBlockHead, [&](std::size_t k, const FreeGpsBlock& block) {
        const std::uint8_t* b = block.data;
        if (block.size < kBlockHead || std::memcmp(b + 4, "freeGPS ", 8) != 0 || (b[30] != 'A' && b[30] != 'V') ||
            b[51] != 'V' || b[52] != 'V')
            return false;
        GpsReading r;
        if (b[30] == 'A') {
            const std::int32_t speed = std::int32_t(LE32(b + 43));
            if (!Degrees(std::int32_t(LE32(b + 31)) / 1e5, 90, &r.latitude) ||
                !Degrees(std::int32_t(LE32(b + 35)) / 1e5, 180, &r.longitude) || speed < 0 || speed > 1000) {
                ++table.counts.malformed;
                return true;
            }
            r.valid = r.hasSpeed = true;
            r.kmh = speed;
        }
        ++table.counts.read;
        table.AddFix(std::int64_t(k), r);
        return true;
    });
}
