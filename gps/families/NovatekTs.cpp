// Novatek cameras that record transport streams: the GPS struct of the Novatek blocks (hour,
// minute, second, year, month, day as 32-bit numbers, status and hemisphere letters, then
// latitude, longitude (ddmm.mmmm), speed (knots) and course as floats, then three 32-bit
// acceleration values in 1/256 g) as the payload of PES packets on a private PID that the
// program map table does not list. Some cameras put 164 bytes of their own in front of it.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TransportStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace family;

namespace {

constexpr std::size_t kFields = 44;     // the GPS fields, up to the acceleration
constexpr std::size_t kWithAccel = 56;  // and the three acceleration values
constexpr std::size_t kCameraHeader = 164;

bool LooksLikeRecord(const std::uint8_t* p, std::size_t n, std::size_t base)
{
    if (n < base + kFields)
        return false;
    const std::uint8_t* s = p + base + 24;
    const bool letters = (s[1] == 'N' || s[1] == 'S') && (s[2] == 'E' || s[2] == 'W');
    return (s[0] == 'A' || (s[0] == 'V' && (letters || (s[1] == 0 && s[2] == 0)))) && (s[0] == 'V' || letters) &&
           s[3] == 0;
}

// Acceleration in 1/256 g; all zeros, or the counting pattern 1, 2, ... 6 of 16-bit numbers that
// some cameras write, mean none.
bool ReadAcceleration(const std::uint8_t* a, double* x, double* y, double* z)
{
    static const std::uint8_t kCounting[12] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    static const std::uint8_t kZeros[12] = {};
    if (std::memcmp(a, kCounting, 12) == 0 || std::memcmp(a, kZeros, 12) == 0)
        return false;
    *x = double(std::int32_t(LE32(a))) / 256.0;
    *y = double(std::int32_t(LE32(a + 4))) / 256.0;
    *z = double(std::int32_t(LE32(a + 8))) / 256.0;
    return true;
}

}  // namespace

bool ReadNovatekTsRecord(const std::uint8_t* data, std::size_t size, GpsReading* reading, bool* hasAccel, double* x,
                         double* y, double* z)
{
    std::size_t base = 0;
    if (!LooksLikeRecord(data, size, 0)) {
        if (!LooksLikeRecord(data, size, kCameraHeader))
            return false;
        base = kCameraHeader;
    }
    // The fields as a Novatek block holds them 0x10 bytes into its box.
    std::uint8_t block[0x60] = {};
    std::memcpy(block + 0x10, data + base, kFields);
    // A year written whole (2000 and on) comes with the camera's local time, not UTC.
    const std::uint32_t year = LE32(block + 0x10 + 12);
    const bool localTime = year >= 2000 && year < 2100;
    if (localTime) {
        const std::uint32_t shortYear = year - 2000;
        block[0x10 + 12] = std::uint8_t(shortYear);
        block[0x10 + 13] = block[0x10 + 14] = block[0x10 + 15] = 0;
    }
    std::int64_t utc = 0;
    if (!ReadNovatekBlock(block, sizeof block, reading, &utc))
        return false;
    if (localTime)
        reading->utcMs = std::numeric_limits<std::int64_t>::min();
    *hasAccel = size >= base + kWithAccel && ReadAcceleration(data + base + kFields, x, y, z);
    return true;
}

void ReadNovatekTs(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file || input.movie || !IsTransportStream(*input.file))
        return;
    const TsTimes times = TransportStreamTimes(*input.file);
    std::int64_t order = 0;
    ForEachTsPes(*input.file, table.counts, [&](const TsPes& pes) {
        if (pes.streamType != -1)
            return false;  // only a PID the program map table does not list
        if (!LooksLikeRecord(pes.data, pes.size, 0) && !LooksLikeRecord(pes.data, pes.size, kCameraHeader))
            return false;  // another stream's data
        // Where the packet carries a presentation time it gives the second; else the order does.
        const std::int64_t second = pes.hasPts && times.found ? std::max<std::int64_t>(0, times.SecondOf(pes.pts))
                                                              : order;
        ++order;
        GpsReading r;
        bool hasAccel = false;
        double x = 0, y = 0, z = 0;
        if (!ReadNovatekTsRecord(pes.data, pes.size, &r, &hasAccel, &x, &y, &z)) {
            ++table.counts.malformed;
            return true;
        }
        ++table.counts.read;
        table.AddFix(second, r);
        if (hasAccel)
            table.AddAcceleration(second, x, y, z);
        return true;
    });
}
