// Thinkware: a text or subtitle track whose samples hold the G-sensor reading and the NMEA
// sentence without its '$': "gsensori,4,512,-67,-12,100;GNRMC,161313.00,A,...,A*52\r\n;CAR,...".
// The G-sensor fields are the range R in g and x, y, z in counts of R/2048 g (a 12-bit sensor:
// range 4 gives 512 counts a g). Each sample's readings belong to the second its media time starts.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"
#include "gps/families/TrackSamples.h"

#include <charconv>
#include <string>

using namespace family;

namespace {

bool Integer(std::string_view field, int* value)
{
    const char* end = field.data() + field.size();
    const auto [p, ec] = std::from_chars(field.data(), end, *value);
    return ec == std::errc() && p == end;
}

// "gsensori,R,x,y,z,..." up to the next ';' or line end.
void ReadGSensor(std::string_view text, std::int64_t second, GpsSecondTable& table)
{
    const std::size_t at = text.find("gsensori,");
    if (at == std::string_view::npos)
        return;
    std::string_view rest = text.substr(at + 9);
    rest = rest.substr(0, rest.find_first_of(";\r\n"));
    int v[4];
    for (int& value : v) {
        const std::size_t comma = rest.find(',');
        if (!Integer(rest.substr(0, comma), &value)) {
            ++table.counts.malformed;
            return;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (v[0] < 1 || v[0] > 16) {
        ++table.counts.malformed;
        return;
    }
    const double g = v[0] / 2048.0;
    ++table.counts.read;
    table.AddAcceleration(second, v[1] * g, v[2] * g, v[3] * g);
}

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int ReadThinkwareText(std::string_view text, std::int64_t second, GpsSecondTable& table)
{
    ReadGSensor(text, second, table);
    int read = 0;
    std::string sentence;
    // A sentence starts at the text's start, a ';' or a line start: "GNRMC," with no '$' before it.
    for (std::size_t at = 0; at + 6 <= text.size(); ++at) {
        if (at > 0 && text[at - 1] != ';' && text[at - 1] != '\n' && text[at - 1] != '\r')
            continue;
        const std::string_view head = text.substr(at, 6);
        if (!Upper(head[0]) || !Upper(head[1]) || (head.substr(2) != "RMC," && head.substr(2) != "GGA,"))
            continue;
        std::string_view body = text.substr(at);
        body = body.substr(0, body.find_first_of(";\r\n"));
        sentence.assign(1, '$');
        sentence.append(body);
        NmeaFix fix;
        if (!Count(ReadNmeaSentence(sentence, &fix), table.counts))
            continue;
        table.AddFix(second, FromNmea(fix));
        ++read;
    }
    return read;
}

void ReadThinkwareTrack(const GpsInput& input, GpsSecondTable& table)
{
    if (!input.movie)
        return;
    for (std::size_t t = 0; t < input.movie->TrackCount() && table.Empty(); ++t) {
        const BoxTrack& track = input.movie->TrackAt(t);
        if (!IsTextTrack(track, t < input.formats.size() ? input.formats[t] : 0))
            continue;
        ForEachTrackSample(input, track, 4096, table.counts, [&](const TrackSample& sample) {
            ReadThinkwareText(SampleText(sample), std::int64_t(sample.start), table);
            return true;
        });
    }
}
