// BlackVue: a top-level 'free' box holding 'sttm' (the start in ms), 'gps ' (NMEA lines, each
// behind the camera's clock in ms) and '3gf ' (acceleration records), or the same data in the
// .gps and .3gf files beside the movie.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"

#include "engine/BoxReaderGps.h"

using namespace family;

namespace {

// Scans up to 4096 top-level boxes for 'free' boxes, each with up to 64 children. It keeps the
// first 'gps ' and '3gf ' payloads and the last 'sttm' start. It returns at the first 'free' box
// whose data puts anything in the table.
void ReadBoxes(const ByteSource& file, GpsSecondTable& table)
{
    std::vector<BoxSpan> top;
    ListBoxes(file, 0, file.Size(), 4096, &top);
    for (const BoxSpan& box : top) {
        if (box.type != Code("free"))
            continue;
        std::vector<BoxSpan> inside;
        ListChildren(file, box, 64, &inside);
        std::int64_t start = -1;
        std::vector<std::uint8_t> gps, accel;
        bool found = false;
        for (const BoxSpan& b : inside) {
            std::uint8_t v[8];
            if (b.type == Code("sttm") && b.PayloadSize() >= 8 && file.ReadAt(b.payload, v, 8).ok())
                start = std::int64_t((std::uint64_t(BE32(v)) << 32 | BE32(v + 4)) & 0x7FFFFFFFFFFFFFFF);
            else if (b.type == Code("gps ") && gps.empty())
                found |= ReadBytes(file, b.payload, b.PayloadSize(), &gps);
            else if (b.type == Code("3gf ") && accel.empty())
                found |= ReadBytes(file, b.payload, b.PayloadSize(), &accel);
        }
        // A 'free' box without a 'gps ' or '3gf ' payload is passed over, even when it holds
        // 'sttm'.
        if (!found)
            continue;
        ReadBlackVueData(AsText(gps), AsText(accel), start, table);
        if (!table.Empty())
            return;
    }
}

}  // namespace

// A negative startMs means no start is known; the first well-formed line's stamp then becomes the
// start.
void ReadBlackVueData(std::string_view gpsLines, std::string_view accelRecords, std::int64_t startMs,
                      GpsSecondTable& table)
{
    ForEachLine(gpsLines, [&](std::string_view line) {
        // "[1773477000000]$GPRMC,..."
        if (line.empty())
            return;
        const std::size_t close = line.find(']');
        // A position from 2 to 19 for the ']' allows 1 to 18 digits, so ms cannot overflow int64.
        bool digits = line[0] == '[' && close != std::string_view::npos && close >= 2 && close <= 19;
        std::int64_t ms = 0;
        for (std::size_t i = 1; digits && i < close; ++i) {
            digits = line[i] >= '0' && line[i] <= '9';
            ms = ms * 10 + (line[i] - '0');
        }
        if (!digits) {
            ++table.counts.malformed;
            return;
        }
        if (startMs < 0)
            startMs = ms;
        // Lines stamped before the start would fall in a negative second, so they are dropped.
        if (ms < startMs)
            return;
        NmeaFix fix;
        if (!Count(ReadNmeaSentence(line.substr(close + 1), &fix), table.counts))
            return;
        // For example, a start of 1773477000000 and a line at 1773477002500 give (2500) / 1000 =
        // second 2.
        table.AddFix((ms - startMs) / 1000, FromNmea(fix));
    });
    // 10-byte records: milliseconds from the start, then x, y, z in 1/128 g; FFFFFFFF ends them.
    const auto* p = reinterpret_cast<const std::uint8_t*>(accelRecords.data());
    for (std::size_t i = 0; i < accelRecords.size(); i += 10) {
        // A tail shorter than one 10-byte record is counted as truncated and ends the loop.
        if (accelRecords.size() - i < 10) {
            ++table.counts.truncated;
            break;
        }
        const std::uint32_t ms = BE32(p + i);
        if (ms == 0xFFFFFFFFu)
            break;
        ++table.counts.read;
        // Each axis is a signed 16-bit value over 128, so raw 0xFF80 is -128, which gives -1.0 g.
        table.AddAcceleration(ms / 1000, std::int16_t(BE16(p + i + 4)) / 128.0, std::int16_t(BE16(p + i + 6)) / 128.0,
                              std::int16_t(BE16(p + i + 8)) / 128.0);
    }
}

void ReadBlackVue(const GpsInput& input, GpsSecondTable& table)
{
    if (input.file) {
        ReadBoxes(*input.file, table);
        if (!table.Empty())
            return;
    }
    std::vector<std::uint8_t> gps, accel;
    // The bitwise | makes both side files be read even when the first one succeeds. The start of
    // -1 lets the first line's stamp set it.
    if (input.sideFile && (input.sideFile(".gps", &gps) | input.sideFile(".3gf", &accel)))
        ReadBlackVueData(AsText(gps), AsText(accel), -1, table);
}
