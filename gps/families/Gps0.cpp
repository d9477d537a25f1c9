// The 'gps0' box at the top of the file (Navitel, iBOX, DuDuBell and others): 32-byte records,
// one a second, of latitude and longitude as ddmm.mmmm in 64-bit floats, the altitude, the speed
// in km/h (16-bit), the UTC date and time as six bytes (year less 2000 first) and the course; the
// acceleration in a 'gsen' box beside it, three signed bytes in 1/16 g a reading, several readings
// a second. Lamax cameras write 311-byte records of text instead, every byte XORed with 0xAA:
// "YYYYMMDDhhmmss" at 8, "N" and the latitude as degrees and minutes x 10000 at 38, "E" and the
// longitude at 47, the speed at 0x3E and the acceleration as signed 3-digit numbers in 1/100 g
// at 0x41.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"

#include "engine/BoxReaderGps.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace family;

namespace {

constexpr std::size_t kRecord = 32;
constexpr std::size_t kTextRecord = 311;
// The bytes of a text record after its 2-byte counter: "XKZD", two bytes 0xFE and the first digit
// of the year, XORed.
constexpr std::uint8_t kTextMark[7] = {0xF2, 0xE1, 0xF0, 0xEE, 0x54, 0x54, 0x98};

bool ReadBinaryRecord(const std::uint8_t* p, GpsReading* reading)
{
    const double lat = LEDouble(p), lon = LEDouble(p + 8);
    const std::uint8_t* t = p + 0x16;
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 9000 || std::fabs(lon) > 18000 ||
        std::fmod(std::fabs(lat), 100.0) >= 60 || std::fmod(std::fabs(lon), 100.0) >= 60 || t[0] > 99 || t[1] < 1 ||
        t[1] > 12 || t[2] < 1 || t[2] > 31 || t[3] > 23 || t[4] > 59 || t[5] > 60)
        return false;
    GpsReading r;
    r.hasSpeed = true;
    r.valid = lat != 0 || lon != 0;
    if (r.valid) {
        r.latitude = DegreesFromNmea(lat);
        r.longitude = DegreesFromNmea(lon);
        r.kmh = LE16(p + 0x14);
    }
    r.utcMs = (DaysFromCivil(2000 + t[0], t[1], t[2]) * 86400 + t[3] * 3600 + t[4] * 60 + t[5]) * 1000;
    *reading = r;
    return true;
}

// n characters of the XORed text from `at`, as digits; false when one is not a digit.
bool TextDigits(const std::uint8_t* p, std::size_t at, std::size_t n, std::int64_t* value)
{
    *value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        const int c = p[i] ^ 0xAA;
        if (c < '0' || c > '9')
            return false;
        *value = *value * 10 + (c - '0');
    }
    return true;
}

// "+012" or "-034" at `at`.
bool TextSigned(const std::uint8_t* p, std::size_t at, double* value)
{
    const int sign = p[at] ^ 0xAA;
    std::int64_t v = 0;
    if ((sign != '+' && sign != '-') || !TextDigits(p, at + 1, 3, &v))
        return false;
    *value = double(sign == '-' ? -v : v);
    return true;
}

}  // namespace

bool ReadGps0TextRecord(const std::uint8_t* p, std::size_t size, GpsReading* reading, bool* hasAccel, double* x,
                        double* y, double* z)
{
    if (size < 0x41 + 9)
        return false;
    std::int64_t ymd = 0, hms = 0;
    if (!TextDigits(p, 8, 8, &ymd) || !TextDigits(p, 16, 6, &hms))
        return false;
    const int year = int(ymd / 10000), month = int(ymd / 100 % 100), day = int(ymd % 100);
    const int h = int(hms / 10000), mi = int(hms / 100 % 100), s = int(hms % 100);
    if (year < 2000 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || h > 23 || mi > 59 || s > 60)
        return false;
    GpsReading r;
    r.hasSpeed = true;
    r.utcMs = (DaysFromCivil(year, month, day) * 86400 + h * 3600 + mi * 60 + s) * 1000;
    const int ns = p[38] ^ 0xAA, ew = p[47] ^ 0xAA;
    std::int64_t lat = 0, lon = 0, speed = 0;
    if ((ns == 'N' || ns == 'S') && (ew == 'E' || ew == 'W') && TextDigits(p, 39, 8, &lat) &&
        TextDigits(p, 48, 9, &lon) && TextDigits(p, 0x3E, 3, &speed)) {
        // degrees, then minutes x 10000
        const double latDeg = double(lat / 1000000) + double(lat % 1000000) / 600000.0;
        const double lonDeg = double(lon / 1000000) + double(lon % 1000000) / 600000.0;
        if (latDeg > 90 || lonDeg > 180)
            return false;
        r.valid = true;
        r.latitude = ns == 'S' ? -latDeg : latDeg;
        r.longitude = ew == 'W' ? -lonDeg : lonDeg;
        r.kmh = double(speed);
    }
    double ax = 0, ay = 0, az = 0;
    *hasAccel = TextSigned(p, 0x41, &ax) && TextSigned(p, 0x45, &ay) && TextSigned(p, 0x49, &az);
    *x = ax / 100;
    *y = ay / 100;
    *z = az / 100;
    *reading = r;
    return true;
}

void ReadGps0(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file)
        return;
    const ByteSource& file = *input.file;
    std::vector<BoxSpan> top;
    ListBoxes(file, 0, file.Size(), 4096, &top);
    std::vector<std::uint8_t> gps, gsen;
    for (const BoxSpan& b : top) {
        if (b.type == Code("gps0") && gps.empty() && !ReadBytes(file, b.payload, b.PayloadSize(), &gps))
            ++table.counts.truncated;
        else if (b.type == Code("gsen") && gsen.empty())
            ReadBytes(file, b.payload, b.PayloadSize(), &gsen);
    }
    if (gps.empty())
        return;
    const std::uint8_t* p = gps.data();
    if (gps.size() >= 9 && std::memcmp(p + 2, kTextMark, sizeof kTextMark) == 0) {
        std::int64_t second = 0;
        for (std::size_t at = 0; at < gps.size(); at += kTextRecord, ++second) {
            if (gps.size() - at < kTextRecord) {
                ++table.counts.truncated;
                break;
            }
            GpsReading r;
            bool hasAccel = false;
            double x = 0, y = 0, z = 0;
            if (std::memcmp(p + at + 2, kTextMark, 6) != 0 ||
                !ReadGps0TextRecord(p + at, kTextRecord, &r, &hasAccel, &x, &y, &z)) {
                ++table.counts.malformed;
                continue;
            }
            ++table.counts.read;
            table.AddFix(second, r);
            if (hasAccel)
                table.AddAcceleration(second, x, y, z);
        }
        return;
    }
    const std::size_t records = gps.size() / kRecord;
    for (std::size_t i = 0; i < records; ++i) {
        GpsReading r;
        if (!ReadBinaryRecord(p + i * kRecord, &r)) {
            ++table.counts.malformed;
            continue;
        }
        ++table.counts.read;
        table.AddFix(std::int64_t(i), r);
    }
    if (gps.size() % kRecord != 0)
        ++table.counts.truncated;
    if (table.counts.read == 0 || records == 0)
        return;
    // The 'gsen' readings span the same seconds: as many a second as there are of them for each
    // GPS record.
    const std::size_t readings = gsen.size() / 3;
    const std::size_t perSecond = std::max<std::size_t>(1, (readings + records / 2) / records);
    for (std::size_t i = 0; i < readings; i += perSecond) {
        const auto* a = reinterpret_cast<const std::int8_t*>(gsen.data() + i * 3);
        table.AddAcceleration(std::int64_t(i / perSecond), a[0] / 16.0, a[1] / 16.0, a[2] / 16.0);
    }
}
