// An NMEA log beside the movie: the receiver's sentences as it wrote them, a few each second.

#include "gps/GpsReaders.h"
#include "gps/families/FamilyBytes.h"

#include <cmath>

using namespace family;

namespace {

// "RMC" or "GGA" from "$GPRMC,..." whether or not the rest of the sentence is sound; empty for
// any other sentence.
std::string_view SentenceType(std::string_view sentence)
{
    const std::string_view head = sentence.substr(0, sentence.find(','));
    if (head.size() != 6)
        return {};
    const std::string_view type = head.substr(3);
    return type == "RMC" || type == "GGA" ? type : std::string_view();
}

}  // namespace

void ReadNmeaLog(std::string_view text, GpsSecondTable& table)
{
    // The log has no media time: its seconds follow each other in the order written. A second's
    // sentences are one element; the next element starts where a kind of sentence comes again
    // with another whole second, or with none that can be read (a damaged second keeps its place).
    // The clock never moves an element: it only says when each fix was taken.
    std::int64_t element = -1;
    bool groupRmc = false, groupGga = false;
    double groupSecond = -1;
    std::int64_t knownDay = -1;
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t dollar = line.find('$');
        if (dollar == std::string_view::npos)
            return;
        const std::string_view sentence = line.substr(dollar);
        const std::string_view type = SentenceType(sentence);
        if (type.empty())
            return;
        NmeaFix fix;
        const bool read = Count(ReadNmeaSentence(sentence, &fix), table.counts);
        const double second = read && fix.hasTime ? std::floor(fix.secondOfDay) : -1;
        bool& seen = type == "RMC" ? groupRmc : groupGga;
        const bool sameSecond = second >= 0 && second == groupSecond;
        if (element < 0 || (seen && !sameSecond)) {
            ++element;
            groupRmc = groupGga = false;
            groupSecond = -1;
        }
        seen = true;
        if (second >= 0)
            groupSecond = second;
        if (!read)
            return;
        if (fix.hasDate)
            knownDay = fix.day;
        GpsReading r = FromNmea(fix);
        if (fix.hasTime && !fix.hasDate && knownDay >= 0)
            r.utcMs = knownDay * kMsPerDay + std::int64_t(std::llround(fix.secondOfDay * 1000));
        table.AddFix(element, r);
    });
}

void ReadNmeaLogFile(const GpsInput& input, GpsSecondTable& table)
{
    std::vector<std::uint8_t> log;
    if (input.sideFile && (input.sideFile(".nmea", &log) || input.sideFile(".NMEA", &log)))
        ReadNmeaLog(AsText(log), table);
}
