#pragma once
// Small helpers every family reader shares: fixed-width numbers, four-character codes, lines of
// text, NMEA readings and bounded reads. Inline, for the readers of gps/families/ only.

#include "gps/GpsReaders.h"
#include "gps/Nmea.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace family {

constexpr std::uint32_t Code(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

inline std::uint32_t BE32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline std::uint16_t BE16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
inline std::uint64_t BE64(const std::uint8_t* p) { return (std::uint64_t(BE32(p)) << 32) | BE32(p + 4); }
inline std::uint32_t LE32(const std::uint8_t* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}
inline std::uint16_t LE16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline float LEFloat(const std::uint8_t* p)
{
    const std::uint32_t bits = LE32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline double LEDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = (std::uint64_t(LE32(p + 4)) << 32) | LE32(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

constexpr double kGravity = 9.80665;
constexpr std::int64_t kMsPerDay = 86400000;
/// Texts and boxes read whole are at most this large: far more than a day of sentences a second.
constexpr std::uint64_t kMaxTextBytes = 64u << 20;

/// Counts a sentence's result; true when it was read.
inline bool Count(NmeaResult result, GpsReadCounts& counts)
{
    switch (result) {
    case NmeaResult::Ok: ++counts.read; return true;
    case NmeaResult::Truncated: ++counts.truncated; return false;
    case NmeaResult::BadChecksum:
    case NmeaResult::Malformed: ++counts.malformed; return false;
    case NmeaResult::Other: return false;
    }
    return false;
}

inline GpsReading FromNmea(const NmeaFix& fix)
{
    GpsReading r;
    r.valid = fix.valid;
    r.hasSpeed = fix.rmc;
    r.latitude = fix.latitude;
    r.longitude = fix.longitude;
    r.kmh = fix.kmh;
    if (fix.hasTime && fix.hasDate)
        r.utcMs = fix.day * kMsPerDay + std::int64_t(std::llround(fix.secondOfDay * 1000));
    return r;
}

/// Calls f for every line of text (without its line end).
template <class F>
void ForEachLine(std::string_view text, F&& f)
{
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        f(line);
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
}

/// size bytes from offset, when they are no more than kMaxTextBytes and can be read.
inline bool ReadBytes(const ByteSource& source, std::uint64_t offset, std::uint64_t size,
                      std::vector<std::uint8_t>* out)
{
    if (size > kMaxTextBytes)
        return false;
    out->resize(std::size_t(size));
    return size == 0 || source.ReadAt(offset, out->data(), std::size_t(size)).ok();
}

inline std::string_view AsText(const std::vector<std::uint8_t>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace family
