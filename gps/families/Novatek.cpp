// Novatek: GPS blocks in 'free' boxes with the fields of one RMC sentence as 32-bit numbers, at
// 0x30 in the block (some cameras write them 0x20 bytes earlier).

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/FreeGpsBlocks.h"

#include <cmath>

using namespace family;

namespace {

constexpr std::size_t kHead = 0x60;  // the fields end at 0x5C

bool ReadFields(const std::uint8_t* b, std::size_t base, GpsReading* reading, std::int64_t* utcSecond)
{
    const std::uint32_t hour = LE32(b + base), minute = LE32(b + base + 4), sec = LE32(b + base + 8);
    const std::uint32_t year = LE32(b + base + 12), month = LE32(b + base + 16), day = LE32(b + base + 20);
    const char status = char(b[base + 24]), ns = char(b[base + 25]), ew = char(b[base + 26]);
    const double lat = LEFloat(b + base + 28), lon = LEFloat(b + base + 32), knots = LEFloat(b + base + 36);
    const double course = LEFloat(b + base + 40);
    if (hour > 23 || minute > 59 || sec > 59 || year > 99 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    if (status != 'A' && status != 'V')
        return false;
    const bool letters = (ns == 'N' || ns == 'S') && (ew == 'E' || ew == 'W');
    if (!letters && !(status == 'V' && ns == 0 && ew == 0))
        return false;
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(knots) || !std::isfinite(course))
        return false;
    if (lat < 0 || lat > 9000 || lon < 0 || lon > 18000 || std::fmod(lat, 100.0) >= 60 || std::fmod(lon, 100.0) >= 60 ||
        knots < 0 || knots > 2000 || course < -360 || course > 360)
        return false;
    GpsReading r;
    r.valid = status == 'A';
    r.hasSpeed = true;
    if (r.valid) {
        r.latitude = DegreesFromNmea(lat) * (ns == 'S' ? -1 : 1);
        r.longitude = DegreesFromNmea(lon) * (ew == 'W' ? -1 : 1);
        r.kmh = knots * 1.852;
    }
    const std::int64_t days = DaysFromCivil(int(2000 + year), int(month), int(day));
    *utcSecond = days * 86400 + hour * 3600 + minute * 60 + sec;
    r.utcMs = *utcSecond * 1000;
    *reading = r;
    return true;
}

}  // namespace

bool ReadNovatekBlock(const std::uint8_t* box, std::size_t size, GpsReading* reading, std::int64_t* utcSecond)
{
    if (size < 0x5C)
        return false;
    return ReadFields(box, 0x30, reading, utcSecond) || ReadFields(box, 0x10, reading, utcSecond);
}

void ReadNovatek(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file)
        return;
    // Block k is second k, whatever its clock says: a camera that starts before its first fix
    // stamps the first blocks with its own clock, and the clock can give two blocks one second.
    ForEachFreeGpsBlock(*input.file, kHead, [&](std::size_t k, const FreeGpsBlock& block) {
        if (block.size < kHead) {
            ++table.counts.truncated;
            return false;
        }
        if (BE32(block.data + 4) != Code("free") || std::memcmp(block.data + 8, "GPS ", 4) != 0 ||
            BE32(block.data) < kHead) {
            ++table.counts.malformed;
            return false;
        }
        GpsReading r;
        std::int64_t utc = 0;
        if (!ReadNovatekBlock(block.data, block.size, &r, &utc)) {
            ++table.counts.malformed;
            return false;
        }
        ++table.counts.read;
        table.AddFix(std::int64_t(k), r);
        return true;
    });
}
