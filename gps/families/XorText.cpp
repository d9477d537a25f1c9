// XOR-0xAA text in 'free' GPS blocks (Azdome, Roadgid and others): from byte 18 of the block, every
// byte XOR 0xAA gives a text of fixed places, behind the key "\0\0XKZD\xfe\xfe":
//   8   date and time of day, UTC, YYYYMMDDhhmmss
//   38  'N'/'S', latitude as ddmmmmmm (ddmm.mmmm without its point); a zero byte when there is no fix
//   47  'E'/'W', longitude as dddmmmmmm
//   57  speed in km/h, eight digits (Azdome); or a signed altitude of four digits and the speed in
//       three (other cameras)
//   65 or 173  acceleration, "+093-003-005": x, y, z in 1/100 g
// The block's place in the file gives its second.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/FreeGpsBlocks.h"

#include <cstring>
#include <optional>

using namespace family;

namespace {

constexpr std::size_t kStart = 18;
constexpr std::size_t kText = 0x101;  // the text read, from kStart
constexpr std::uint8_t kKey[8] = {0x00, 0x00, 'X', 'K', 'Z', 'D', 0xFE, 0xFE};

// n digits at `at`, as a number; nullopt when any is not a digit.
std::optional<std::int64_t> Digits(const std::uint8_t* t, std::size_t size, std::size_t at, std::size_t n)
{
    if (at + n > size)
        return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// "+093-003-005" at `at`: three signed values of three digits, in 1/100 g.
bool Acceleration(const std::uint8_t* t, std::size_t size, std::size_t at, double g[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        const std::size_t p = at + std::size_t(axis) * 4;
        if (p >= size || (t[p] != '+' && t[p] != '-'))
            return false;
        const auto v = Digits(t, size, p + 1, 3);
        if (!v)
            return false;
        g[axis] = double(t[p] == '-' ? -*v : *v) / 100.0;
    }
    return true;
}

}  // namespace

void ReadXorText(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file)
        return;
    ForEachFreeGpsBlock(*input.file, kStart + kText, [&](std::size_t k, const FreeGpsBlock& block) {
        if (block.size < kStart + sizeof kKey || std::memcmp(block.data + 4, "freeGPS ", 8) != 0)
            return false;
        std::uint8_t t[kText];
        const std::size_t n = std::min(kText, block.size - kStart);
        for (std::size_t i = 0; i < n; ++i)
            t[i] = block.data[kStart + i] ^ 0xAA;
        if (std::memcmp(t, kKey, sizeof kKey) != 0)
            return false;
        const auto date = Digits(t, n, 8, 8), time = Digits(t, n, 16, 6);
        if (!date || !time) {
            ++(n < 22 ? table.counts.truncated : table.counts.malformed);
            return true;
        }
        const int year = int(*date / 10000), month = int(*date / 100 % 100), day = int(*date % 100);
        const int hour = int(*time / 10000), minute = int(*time / 100 % 100), second = int(*time % 100);
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
            ++table.counts.malformed;
            return true;
        }
        double g[3];
        if (Acceleration(t, n, 65, g) || Acceleration(t, n, 173, g))
            table.AddAcceleration(std::int64_t(k), g[0], g[1], g[2]);

        GpsReading r;
        r.utcMs = (DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1000;
        if (n > 38 && t[38] == 0) {  // no fix: the block still holds its time and acceleration
            ++table.counts.read;
            table.AddFix(std::int64_t(k), r);
            return true;
        }
        const auto lat = Digits(t, n, 39, 8), lon = Digits(t, n, 48, 9);
        if (n < 57 || !lat || !lon) {
            ++(n < 57 ? table.counts.truncated : table.counts.malformed);
            return true;
        }
        const bool letters = (t[38] == 'N' || t[38] == 'S') && (t[47] == 'E' || t[47] == 'W');
        const double latMin = double(*lat % 1000000) / 1e4, lonMin = double(*lon % 1000000) / 1e4;
        if (!letters || latMin >= 60 || lonMin >= 60 || *lat / 1000000 > 90 || *lon / 1000000 > 180) {
            ++table.counts.malformed;
            return true;
        }
        r.valid = true;
        r.latitude = (double(*lat / 1000000) + latMin / 60) * (t[38] == 'S' ? -1 : 1);
        r.longitude = (double(*lon / 1000000) + lonMin / 60) * (t[47] == 'W' ? -1 : 1);
        if (const auto kmh = Digits(t, n, 57, 8)) {
            r.kmh = double(*kmh);
            r.hasSpeed = true;
        } else if (const auto kmh3 = Digits(t, n, 62, 3); kmh3 && (t[57] == '+' || t[57] == '-')) {
            r.kmh = double(*kmh3);
            r.hasSpeed = true;
        }
        ++table.counts.read;
        table.AddFix(std::int64_t(k), r);
        return true;
    });
}
