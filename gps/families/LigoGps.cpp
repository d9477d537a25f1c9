// LigoGPS: a "LIGOGPSINFO\0" block of 0x84-byte records, each "####", the length of what follows
// (32-bit, little-endian) and a line of text in a reversible byte encoding. The text reads
// "2026/03/14 08:30:00 N:22.584800 E:113.921900 48.60 km/h x:0.01 y:-0.02 z:0.98": UTC, the
// position, the speed and the acceleration in g. Unless the block's flags say otherwise the
// camera swaps the two coordinates' fractions of ten degrees and scales them ("fuzzing"), and
// its speed is then in a scaled unit too. The block is found in the samples of an 'ssmd' track,
// in PES packets of a transport stream, and in a 'skip' box at the end of the file (a trailer
// that ends in "&&&&" and its length). Records whose text is enciphered (a substitution of
// characters that only statistics over many records recovers) are recognised and left out.

#include "gps/GpsReaders.h"
#include "gps/Numbers.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/SsmdTrack.h"
#include "gps/families/TransportStream.h"

#include "engine/BoxReaderGps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace family;

namespace {

constexpr std::size_t kRecordsAt = 0x14;
constexpr std::size_t kRecord = 0x84;
constexpr char kTag[] = "LIGOGPSINFO";  // and its zero byte
// The scales of the fuzzed form, as published for the cameras' first variant.
constexpr double kUnfuzzScale = 1.524855137;
constexpr double kFuzzedSpeedToKmh = 1.85407333;

bool IsBlock(const std::uint8_t* p, std::size_t n) { return n >= kRecordsAt && std::memcmp(p, kTag, 12) == 0; }

// Each steering byte says how the next one to four bytes give four (or one) plain bytes.
bool Decode(const std::uint8_t* in, std::size_t n, std::string* out)
{
    out->clear();
    std::size_t i = 0;
    const auto next = [&](std::uint8_t* b) {
        if (i >= n)
            return false;
        *b = in[i++];
        return true;
    };
    while (i < n) {
        const std::uint8_t s = in[i++];
        const int steer = s & 0xE0;
        std::uint8_t a = 0, b = 0, c = 0, d = 0;
        if (steer >= 0xC0) {
            if (!next(&a) || !next(&b) || !next(&c) || !next(&d))
                return false;
            out->push_back(char((a | (s & 0x01)) ^ 0x20));
            out->push_back(char((b | (s & 0x02)) ^ 0x20));
            out->push_back(char((c | (s & 0x0C)) ^ 0x20));
            out->push_back(char((d ^ 0x20) | (s & 0x30)));
        } else if (steer >= 0x40) {
            if (!next(&a) || !next(&b) || !next(&c))
                return false;
            const char space = 0x20;
            switch (steer) {
            case 0x40:
                *out += {space, char((a | (s & 0x01)) ^ 0x20), char((b | (s & 0x06)) ^ 0x20),
                         char((c | (s & 0x18)) ^ 0x20)};
                break;
            case 0x60:
                *out += {char((a | (s & 0x03)) ^ 0x20), space, char((b | (s & 0x04)) ^ 0x20),
                         char((c | (s & 0x18)) ^ 0x20)};
                break;
            case 0x80:
                *out += {char((a | (s & 0x03)) ^ 0x20), char((b | (s & 0x0C)) ^ 0x20), space,
                         char((c | (s & 0x10)) ^ 0x20)};
                break;
            default:
                *out += {char((a | (s & 0x01)) ^ 0x20), char((b | (s & 0x06)) ^ 0x20), char((c | (s & 0x18)) ^ 0x20),
                         space};
                break;
            }
        } else if (steer == 0x00) {
            if (!next(&a))
                return false;
            out->push_back(char(a | (s & 0x13)));
        } else {
            return false;
        }
    }
    return true;
}

// The enciphered form: the date and time in characters of 0x30 to 0x5F, with their separators
// where a date and time have them.
bool LooksEnciphered(const std::uint8_t* r)
{
    const auto coded = [](std::uint8_t c) { return c >= 0x30 && c <= 0x5F; };
    const std::uint8_t* t = r + 8;  // "yyyy/mm/dd hh:mm:ss " enciphered
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 13, 16, 18})
        if (!coded(t[i]))
            return false;
    return t[4] == '/' && t[7] == '/' && t[10] == ' ' && t[13] == t[16] && t[19] == ' ';
}

// A number as the text writes it: an optional '-', digits, an optional '.' and digits.
bool Number(std::string_view s, double* value)
{
    if (s.empty() || s.size() > 24)
        return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    bool digits = false, dot = false;
    for (std::size_t j = i; j < s.size(); ++j) {
        if (s[j] == '.' && !dot)
            dot = true;
        else if (s[j] >= '0' && s[j] <= '9')
            digits = true;
        else
            return false;
    }
    if (!digits)
        return false;
    *value = ReadDecimalPrefix(s);  // '.' whatever the locale
    return std::isfinite(*value);
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, int* value)
{
    *value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
        *value = *value * 10 + (s[i] - '0');
    }
    return true;
}

struct LigoRecord {
    GpsReading fix;
    bool hasAccel = false;
    double x = 0, y = 0, z = 0;
};

// The text after the decoded record's 4-byte counter.
bool ReadText(std::string_view text, bool fuzzed, LigoRecord* out)
{
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < text.size() && words.size() < 16;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    if (words.size() < 5)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string_view date = words[0], time = words[1];
    if (date.size() != 10 || date[4] != '/' || date[7] != '/' || time.size() != 8 || time[2] != ':' || time[5] != ':' ||
        !Digits(date, 0, 4, &y) || !Digits(date, 5, 2, &mo) || !Digits(date, 8, 2, &d) || !Digits(time, 0, 2, &h) ||
        !Digits(time, 3, 2, &mi) || !Digits(time, 6, 2, &s) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
        mi > 59 || s > 60)
        return false;
    // "N:22.584800": the hemisphere ('?' without a fix), then the value, perhaps signed.
    const auto coordinate = [](std::string_view w, const char* letters, char* hemisphere, double* v) {
        if (w.size() < 3 || w[1] != ':' || !std::strchr(letters, w[0]))
            return false;
        *hemisphere = w[0];
        return Number(w.substr(2), v);
    };
    char ns = 0, ew = 0;
    double lat = 0, lon = 0, speed = 0;
    if (!coordinate(words[2], "NS?", &ns, &lat) || !coordinate(words[3], "EW?", &ew, &lon) || !Number(words[4], &speed))
        return false;
    const bool negLat = lat < 0, negLon = lon < 0;
    lat = std::fabs(lat);
    lon = std::fabs(lon);
    double speedScale = fuzzed ? kFuzzedSpeedToKmh : 1.852;
    if (lat >= 100) {  // written as ddmm.mmmm: the speed is in km/h then
        lat = DegreesFromNmea(lat);
        lon = DegreesFromNmea(lon);
        speedScale = 1;
    }
    if (fuzzed) {
        const double lat10 = std::trunc(lat / 10) * 10, lon10 = std::trunc(lon / 10) * 10;
        const double unLat = lat10 + (lon - lon10) * kUnfuzzScale;
        lon = lon10 + (lat - lat10) * kUnfuzzScale;
        lat = unLat;
    }
    if (lat > 90 || lon > 180 || speed < 0)
        return false;
    GpsReading& r = out->fix;
    r.hasSpeed = true;
    r.valid = ns != '?' && ew != '?' && (lat != 0 || lon != 0);
    if (r.valid) {
        r.latitude = (negLat || ns == 'S') ? -lat : lat;
        r.longitude = (negLon || ew == 'W') ? -lon : lon;
        r.kmh = speed * speedScale;
    }
    r.utcMs = (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000;
    double axis[3];
    int found = 0;
    for (std::size_t i = 5; i < words.size(); ++i)
        for (int a = 0; a < 3; ++a)
            if (words[i].size() > 2 && words[i][0] == "xyz"[a] && words[i][1] == ':' &&
                Number(words[i].substr(2), &axis[a]))
                found |= 1 << a;
    if (found == 7) {
        out->hasAccel = true;
        out->x = axis[0];
        out->y = axis[1];
        out->z = axis[2];
    }
    return true;
}

enum class RecordResult { Blank, Read, Enciphered, Damaged };

RecordResult ReadRecord(const std::uint8_t* r, bool fuzzed, LigoRecord* out)
{
    if (std::memcmp(r, "####", 4) != 0)
        return RecordResult::Blank;  // cameras leave unused records zero
    const std::size_t n = LE32(r + 4);
    if (n >= 4 && n <= kRecord - 8) {
        std::string text;
        if (Decode(r + 8, n, &text) && text.size() > 4 && ReadText(std::string_view(text).substr(4), fuzzed, out))
            return RecordResult::Read;
    }
    return LooksEnciphered(r) ? RecordResult::Enciphered : RecordResult::Damaged;
}

// The records of a block in order; visit(index of the record among those not blank, record).
// Returns the number of records not blank, damaged ones included: each had its second.
template <class F>
std::size_t ForEachRecord(const std::uint8_t* block, std::size_t n, GpsReadCounts& counts, F&& visit)
{
    // Flags 1 and 0x14 mark a camera that writes the coordinates as they are.
    const std::uint32_t flags = BE32(block + 12);
    const bool fuzzed = flags != 0x01 && flags != 0x14;
    std::size_t index = 0;
    for (std::size_t at = kRecordsAt; at + kRecord <= n; at += kRecord) {
        LigoRecord rec;
        switch (ReadRecord(block + at, fuzzed, &rec)) {
        case RecordResult::Blank: continue;
        case RecordResult::Read:
            ++counts.read;
            visit(index, rec);
            break;
        case RecordResult::Enciphered:
        case RecordResult::Damaged: ++counts.malformed; break;
        }
        ++index;
    }
    if ((n - kRecordsAt) % kRecord != 0)
        ++counts.truncated;
    return index;
}

void Add(GpsSecondTable& table, std::int64_t second, const LigoRecord& rec)
{
    table.AddFix(second, rec.fix);
    if (rec.hasAccel)
        table.AddAcceleration(second, rec.x, rec.y, rec.z);
}

void FromTrack(const GpsInput& input, GpsSecondTable& table)
{
    ForEachSsmdSample(input, table.counts, [&](const std::uint8_t* data, std::size_t size, double start, double span) {
        if (!IsBlock(data, size))
            return;
        std::size_t records = 0;
        for (std::size_t at = kRecordsAt; at + kRecord <= size; at += kRecord)
            records += std::memcmp(data + at, "####", 4) == 0 ? 1 : 0;
        ForEachRecord(data, size, table.counts, [&](std::size_t j, const LigoRecord& rec) {
            Add(table, std::int64_t(std::floor(start + span * double(j) / double(std::max<std::size_t>(records, 1)))),
                rec);
        });
    });
}

void FromTransportStream(const ByteSource& file, GpsSecondTable& table)
{
    const TsTimes times = TransportStreamTimes(file);
    std::int64_t order = 0;
    ForEachTsPes(file, table.counts, [&](const TsPes& pes) {
        if (!IsBlock(pes.data, pes.size))
            return false;
        const std::int64_t first = pes.hasPts && times.found ? std::max<std::int64_t>(0, times.SecondOf(pes.pts))
                                                             : order;
        const std::size_t records =
            ForEachRecord(pes.data, pes.size, table.counts,
                          [&](std::size_t j, const LigoRecord& rec) { Add(table, first + std::int64_t(j), rec); });
        order = std::max(order, first + std::int64_t(records));
        return true;
    });
}

// The 'skip' boxes at the top of the file, and the trailer after the movie that its last bytes
// ("&&&&" and its length) point to: one record a second in file order.
void FromFile(const ByteSource& file, GpsSecondTable& table)
{
    std::vector<std::uint64_t> starts;
    std::vector<BoxSpan> top;
    ListBoxes(file, 0, file.Size(), 4096, &top);
    for (const BoxSpan& b : top)
        if (b.type == Code("skip"))
            starts.push_back(b.start);
    std::uint8_t tail[8];
    if (file.Size() >= 24 && file.ReadAt(file.Size() - 8, tail, 8).ok() && std::memcmp(tail, "&&&&", 4) == 0) {
        const std::uint64_t length = BE32(tail + 4);
        if (length >= 24 && length <= file.Size())
            starts.push_back(file.Size() - length);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::int64_t second = 0;
    std::vector<std::uint8_t> box;
    for (std::uint64_t start : starts) {
        std::uint8_t head[8 + 12];
        if (!file.ReadAt(start, head, sizeof head).ok() || BE32(head + 4) != Code("skip") ||
            std::memcmp(head + 8, kTag, 12) != 0)
            continue;
        const std::uint64_t size = std::min<std::uint64_t>(BE32(head), file.Size() - start);
        if (size < 8 + kRecordsAt || !ReadBytes(file, start + 8, size - 8, &box)) {
            ++table.counts.truncated;
            continue;
        }
        second += std::int64_t(
            ForEachRecord(box.data(), box.size(), table.counts,
                          [&](std::size_t j, const LigoRecord& rec) { Add(table, second + std::int64_t(j), rec); }));
    }
}

}  // namespace

bool ReadLigoGpsRecord(const std::uint8_t* record, std::size_t size, bool fuzzed, GpsReading* reading)
{
    LigoRecord rec;
    if (size < kRecord || ReadRecord(record, fuzzed, &rec) != RecordResult::Read)
        return false;
    *reading = rec.fix;
    return true;
}

std::string DecodeLigoGpsText(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    return Decode(data, size, &text) ? text : std::string();
}

void ReadLigoGps(const GpsInput& input, GpsSecondTable& table)
{
    if (input.movie)
        FromTrack(input, table);
    if (!table.Empty() || !input.file)
        return;
    if (!input.movie && IsTransportStream(*input.file))
        FromTransportStream(*input.file, table);
    else
        FromFile(*input.file, table);
}
