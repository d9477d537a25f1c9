// Kenwood: a 'udta' box at the top of the file starting "VIDEO" and 22 'U's, then one record a
// second, each behind two bytes 0xFE: the camera's date and time "YYYYMMDDhhmmss" (local time),
// one byte, a second date and time, one byte, "N" and the latitude in ddmm x 10000, "W" and the
// longitude the same way, the altitude as a sign and four digits, the speed in km/h, then the
// acceleration as signed numbers in 1/1000 g, three a reading. Other models append a trailer to
// the file instead: a run of 'C's, then 121-byte records "GPSDATA--", the date and time (local),
// and seven 14-character fields: latitude and longitude in decimal degrees behind their
// hemisphere letter, the speed in km/h, one field not read, the acceleration in g.

#include "gps/GpsReaders.h"
#include "gps/Numbers.h"
#include "gps/families/FamilyBytes.h"

#include "engine/BoxReaderGps.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace family;

namespace {

constexpr char kUdtaMark[] = "VIDEOUUUUUUUUUUUUUUUUUUUUUU";
constexpr std::size_t kTrailerRecord = 121;
constexpr std::size_t kField = 14;

// Reads digits at `at` (all of them, or exactly n when n > 0) into value.
bool ReadDigits(std::string_view s, std::size_t* at, std::size_t n, std::int64_t* value)
{
    *value = 0;
    std::size_t i = *at;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && (n == 0 || i - *at < n) && i - *at < 15)
        *value = *value * 10 + (s[i++] - '0');
    if (i == *at || (n != 0 && i - *at != n))
        return false;
    *at = i;
    return true;
}

bool PlausibleDateTime(std::int64_t v)
{
    const std::int64_t ymd = v / 1000000, hms = v % 1000000;
    const std::int64_t year = ymd / 10000, month = ymd / 100 % 100, day = ymd % 100;
    return year >= 2000 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hms / 10000 <= 23 &&
           hms / 100 % 100 <= 59 && hms % 100 <= 60;
}

// A signed number at `at`: '+' or '-' and digits.
bool ReadSigned(std::string_view s, std::size_t* at, std::int64_t* value)
{
    if (*at >= s.size() || (s[*at] != '+' && s[*at] != '-'))
        return false;
    const bool negative = s[*at] == '-';
    std::size_t i = *at + 1;
    if (!ReadDigits(s, &i, 0, value))
        return false;
    *value = negative ? -*value : *value;
    *at = i;
    return true;
}

// A field of the trailer: an optional hemisphere letter, then a decimal number.
bool ReadField(std::string_view f, double* value, char* hemisphere)
{
    *hemisphere = 0;
    if (!f.empty() && std::strchr("NSEW", f[0])) {
        *hemisphere = f[0];
        f.remove_prefix(1);
    }
    std::size_t i = (!f.empty() && (f[0] == '-' || f[0] == '+')) ? 1 : 0;
    const std::size_t dot = f.find('.');
    if (dot == std::string_view::npos || dot <= i || dot + 1 >= f.size())
        return false;
    for (std::size_t j = i; j < f.size(); ++j)
        if (j != dot && (f[j] < '0' || f[j] > '9'))
            return false;
    *value = ReadDecimalPrefix(f);  // '.' whatever the locale
    return std::isfinite(*value);
}

void ReadUdta(const ByteSource& file, const std::vector<BoxSpan>& top, GpsSecondTable& table)
{
    std::vector<std::uint8_t> bytes;
    for (const BoxSpan& b : top) {
        std::uint8_t head[sizeof kUdtaMark - 1];
        if (b.type != Code("udta") || b.PayloadSize() < sizeof head ||
            !file.ReadAt(b.payload, head, sizeof head).ok() || std::memcmp(head, kUdtaMark, sizeof head) != 0)
            continue;
        if (!ReadBytes(file, b.payload, b.PayloadSize(), &bytes)) {
            ++table.counts.truncated;
            return;
        }
        const std::string_view text = AsText(bytes);
        std::int64_t second = 0;
        std::size_t mark = text.find("\xFE\xFE");
        while (mark != std::string_view::npos && second < kMaxGpsSeconds) {
            const std::size_t start = mark + 2;
            const std::size_t end = text.find('\xFE', start);  // the record ends where the next mark starts
            const std::string_view record = text.substr(start, end == std::string_view::npos ? end : end - start);
            mark = end == std::string_view::npos ? end : text.find("\xFE\xFE", end);
            GpsReading r;
            double x = 0, y = 0, z = 0;
            if (ReadKenwoodRecord(record, &r, &x, &y, &z)) {
                ++table.counts.read;
                table.AddFix(second, r);
                if (x != 0 || y != 0 || z != 0)
                    table.AddAcceleration(second, x, y, z);
            } else {
                ++table.counts.malformed;
            }
            ++second;
        }
        return;
    }
}

void ReadTrailer(const ByteSource& file, const std::vector<BoxSpan>& top, GpsSecondTable& table)
{
    if (top.empty())
        return;
    std::uint64_t at = top.back().end;
    std::uint8_t run[64 + 9];
    const std::size_t n = std::size_t(std::min<std::uint64_t>(sizeof run, file.Size() - std::min(at, file.Size())));
    if (n < 8 + 9 || !file.ReadAt(at, run, n).ok())
        return;
    std::size_t cs = 0;
    while (cs < n && run[cs] == 'C')
        ++cs;
    if (cs < 8 || cs + 9 > n || std::memcmp(run + cs, "GPSDATA--", 9) != 0)
        return;
    at += cs;
    char record[kTrailerRecord];
    for (std::int64_t second = 0; second < kMaxGpsSeconds && at < file.Size(); ++second, at += kTrailerRecord) {
        if (file.Size() - at < kTrailerRecord) {
            ++table.counts.truncated;
            break;
        }
        if (!file.ReadAt(at, record, sizeof record).ok() || std::memcmp(record, "GPSDATA--", 9) != 0)
            break;
        GpsReading r;
        double x = 0, y = 0, z = 0;
        bool hasAccel = false;
        if (!ReadKenwoodTrailerRecord(std::string_view(record, sizeof record), &r, &hasAccel, &x, &y, &z)) {
            ++table.counts.malformed;
            continue;
        }
        ++table.counts.read;
        table.AddFix(second, r);
        if (hasAccel)
            table.AddAcceleration(second, x, y, z);
    }
}

}  // namespace

bool ReadKenwoodRecord(std::string_view s, GpsReading* reading, double* x, double* y, double* z)
{
    std::size_t at = 0;
    std::int64_t first = 0, second = 0;
    if (!ReadDigits(s, &at, 14, &first) || !PlausibleDateTime(first) || ++at > s.size() ||
        !ReadDigits(s, &at, 14, &second) || ++at > s.size())
        return false;
    GpsReading r;
    r.hasSpeed = true;
    *x = *y = *z = 0;
    std::int64_t lat = 0, lon = 0;
    const char ns = at < s.size() ? s[at] : 0;
    if (ns == 'N' || ns == 'S') {
        ++at;
        const bool latOk = ReadDigits(s, &at, 0, &lat);
        const char ew = at < s.size() ? s[at] : 0;
        if (!latOk || (ew != 'E' && ew != 'W'))
            return false;
        ++at;
        if (!ReadDigits(s, &at, 0, &lon))
            return false;
        const double latDeg = DegreesFromNmea(double(lat) / 1e4), lonDeg = DegreesFromNmea(double(lon) / 1e4);
        if (latDeg > 90 || lonDeg > 180 || std::fmod(double(lat) / 1e4, 100.0) >= 60 ||
            std::fmod(double(lon) / 1e4, 100.0) >= 60)
            return false;
        r.valid = lat != 0 || lon != 0;
        r.latitude = ns == 'S' ? -latDeg : latDeg;
        r.longitude = ew == 'W' ? -lonDeg : lonDeg;
        // The altitude, a sign and four digits, then the speed.
        std::int64_t altitude = 0, speed = 0;
        std::size_t alt = at + 1;
        if (at < s.size() && (s[at] == '+' || s[at] == '-') && ReadDigits(s, &alt, 4, &altitude)) {
            at = alt;
            if (ReadDigits(s, &at, 0, &speed))
                r.kmh = double(speed);
            std::int64_t a[3];
            if (ReadSigned(s, &at, &a[0]) && ReadSigned(s, &at, &a[1]) && ReadSigned(s, &at, &a[2])) {
                *x = double(a[0]) / 1000;
                *y = double(a[1]) / 1000;
                *z = double(a[2]) / 1000;
            }
        }
        if (!r.valid)
            r = GpsReading{};
    }
    *reading = r;
    return true;
}

bool ReadKenwoodTrailerRecord(std::string_view s, GpsReading* reading, bool* hasAccel, double* x, double* y, double* z)
{
    std::size_t at = 9;
    std::int64_t when = 0;
    if (s.size() < kTrailerRecord || s.substr(0, 9) != "GPSDATA--" || !ReadDigits(s, &at, 14, &when) ||
        !PlausibleDateTime(when))
        return false;
    const auto field = [&](int i) { return s.substr(23 + std::size_t(i) * kField, kField); };
    GpsReading r;
    r.hasSpeed = true;
    double lat = 0, lon = 0, speed = 0;
    char latLetter = 0, lonLetter = 0, speedLetter = 0;
    if (ReadField(field(0), &lat, &latLetter) && ReadField(field(1), &lon, &lonLetter) &&
        (latLetter == 0 || latLetter == 'N' || latLetter == 'S') &&
        (lonLetter == 0 || lonLetter == 'E' || lonLetter == 'W') && std::fabs(lat) <= 90 && std::fabs(lon) <= 180 &&
        (lat != 0 || lon != 0)) {
        r.valid = true;
        r.latitude = latLetter == 'S' ? -std::fabs(lat) : lat;
        r.longitude = lonLetter == 'W' ? -std::fabs(lon) : lon;
        if (ReadField(field(2), &speed, &speedLetter) && speedLetter == 0 && speed >= 0)
            r.kmh = speed;
    }
    char none = 0;
    *hasAccel = ReadField(field(4), x, &none) && ReadField(field(5), y, &none) && ReadField(field(6), z, &none) &&
                std::fabs(*x) < 64 && std::fabs(*y) < 64 && std::fabs(*z) < 64;
    *reading = r;
    return true;
}

void ReadKenwood(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file)
        return;
    std::vector<BoxSpan> top;
    ListBoxes(*input.file, 0, input.file->Size(), 4096, &top);
    ReadUdta(*input.file, top, table);
    if (table.Empty())
        ReadTrailer(*input.file, top, table);
}
