// NMEA sentences in a text or subtitle track: each sample's sentences belong to the seconds its
// media time covers.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include "engine/BoxReaderGps.h"

using namespace family;

// Parses each line from its first '$' on, tallies the outcome in table.counts and adds every read
// fix to the one given second; lines with no '$' are skipped without counting, and the return is
// the number of fixes added.
int ReadNmeaText(std::string_view text, std::int64_t second, GpsSecondTable& table)
{
    int read = 0;
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t dollar = line.find('$');
        if (dollar == std::string_view::npos)
            return;
        NmeaFix fix;
        if (!Count(ReadNmeaSentence(line.substr(dollar), &fix), table.counts))
            return;
        table.AddFix(second, FromNmea(fix));
        ++read;
    });
    return read;
}

// Only the first text track that yields any fix is used, since the loop stops once the table is
// not empty.
void ReadNmeaTrack(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.movie)
        return;
    const BoxReader& movie = *input.movie;
    const std::vector<std::uint32_t>& formats = input.formats;
    for (std::size_t t = 0; t < movie.TrackCount() && table.Empty(); ++t) {
        const BoxTrack& track = movie.TrackAt(t);
        const std::uint32_t format = t < formats.size() ? formats[t] : 0;
        if (!IsTextTrack(track, format))
            continue;
        const std::int64_t scale = track.MediaTimeScale();
        const std::int64_t end = track.SampleTableDuration();
        std::uint8_t buffer[4096];
        std::string_view text;  // of the sample read last: a sample longer than a second is read once
        std::uint64_t lastIndex = ~std::uint64_t(0);
        // Second k sits at media time k * scale: with scale 1000 and a duration of 5500, k runs
        // from 0 to 5.
        for (std::int64_t k = 0; k < kMaxGpsSeconds && k * scale < end; ++k) {
            SampleLocation where;
            if (!track.FindSample(k * scale, &where).ok())
                continue;
            // A sample spanning seconds 3 and 4 is read at k = 3, and its text is given to second
            // 4 as well.
            if (where.index != lastIndex) {
                lastIndex = where.index;
                text = {};
                std::size_t n = 0;
                const BoxResult r = movie.ReadSample(where, buffer, sizeof buffer, &n);
                if (!r.ok() || n < 2) {
                    // The index is already recorded and the text emptied, so later seconds in this
                    // sample add nothing. A short or truncated read counts as truncated, and any
                    // other failure as malformed.
                    ++(r.status == BoxStatus::Truncated || r.ok() ? table.counts.truncated : table.counts.malformed);
                    continue;
                }
                // A 16-bit length, the text, then perhaps style boxes.
                const std::size_t length = BE16(buffer);
                // A sample larger than the buffer can claim more text than was read.
                if (length + 2 > n) {
                    ++table.counts.truncated;
                    continue;
                }
                text = std::string_view(reinterpret_cast<const char*>(buffer + 2), length);
            }
            ReadNmeaText(text, k, table);
        }
    }
}
