// NMEA sentences inside 'free' GPS blocks (Vantrue N4 and others): the block holds an RMC (and
// perhaps a GGA) sentence as text. Vantrue's blocks start with the same fix in binary: time of day
// at 0x10, status at 0x1C, year, month and day at 0x50, then x, y, z as 32-bit integers in 1/1000 g
// at 0x5C; the sentence follows at 0x68. The block's place in the file gives its second.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/FreeGpsBlocks.h"

#include <cstring>

using namespace family;

namespace {

constexpr std::size_t kRead = 0x400;  // the sentences lie in the first bytes of the block

// Vantrue's binary header: its status and date, then the acceleration.
bool HeaderAcceleration(const std::uint8_t* b, std::size_t size, double g[3])
{
    if (size < 0x68 || (b[0x1C] != 'A' && b[0x1C] != 'V') || b[0x1D] || b[0x1E] || b[0x1F])
        return false;
    const std::uint32_t year = LE32(b + 0x50), month = LE32(b + 0x54), day = LE32(b + 0x58);
    if (year > 99 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    for (int i = 0; i < 3; ++i)
        g[i] = double(std::int32_t(LE32(b + 0x5C + 4 * i))) / 1000.0;
    return true;
}

}  // namespace

void ReadVantrueNmea(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.file)
        return;
    ForEachFreeGpsBlock(*input.file, kRead, [&](std::size_t k, const FreeGpsBlock& block) {
        if (block.size < 16 || std::memcmp(block.data + 4, "freeGPS ", 8) != 0)
            return false;
        const std::string_view text(reinterpret_cast<const char*>(block.data) + 12, block.size - 12);
        bool ours = false;
        // Sentences start at a '$' and end at a line end or a zero byte.
        for (std::size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1)) {
            const std::string_view rest = text.substr(at);
            const std::string_view sentence = rest.substr(0, rest.find_first_of(std::string_view("\r\n\0", 3)));
            if (sentence.size() < 7 || (sentence.substr(3, 4) != "RMC," && sentence.substr(3, 4) != "GGA,"))
                continue;
            ours = true;
            NmeaFix fix;
            if (Count(ReadNmeaSentence(sentence, &fix), table.counts))
                table.AddFix(std::int64_t(k), FromNmea(fix));
        }
        double g[3];
        if (ours && HeaderAcceleration(block.data, block.size, g))
            table.AddAcceleration(std::int64_t(k), g[0], g[1], g[2]);
        return ours;
    });
}
