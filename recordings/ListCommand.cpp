/*
 * Carries out the three command-line commands. The two folder commands share ScanFolderTrips: it
 * lists the folder's channel sets, orders them by file time and runs the trip scan, using the
 * catalogue only when it opens. The scan's summaries, trips and members are then read at the same
 * index as the sorted recordings. RunEventsCommand reads one file directly and searches its
 * G-sensor series.
 */
#include "recordings/ListCommand.h"

#include "gps/GEvents.h"
#include "gps/GpsRecord.h"
#include "gps/GpsSource.h"
#include "gps/RecordingFile.h"
#include "recordings/Catalogue.h"
#include "recordings/ChannelSets.h"
#include "recordings/RecordingDates.h"
#include "recordings/RecordingList.h"
#include "recordings/TripScanner.h"

#include <QDateTime>
#include <QStringConverter>

#include <vector>

namespace {

// The recordings of dir in list order, read with the catalogue; false (and a message) when the
// folder cannot be read. Both streams write UTF-8 from here on.
bool ScanFolderTrips(const QString& dir, std::vector<RecordingEntry>& recordings, std::optional<TripScan>& scan,
                     QTextStream& out, QTextStream& err)
{
    // The encodings are set before anything is written, so the error message below is UTF-8 too.
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    if (!ScanFolder(dir, recordings)) {
        err << "vindrel: cannot read the folder " << dir << '\n';
        err.flush();
        return false;
    }
    // Sorting comes before the scan, so index i of the scan's summaries, trips and members
    // describes recordings[i] in list order.
    SortRecordingsByTime(recordings);
    Catalogue catalogue(Catalogue::DefaultPath());
    ScanServices services;
    // A catalogue that fails to open is passed as null, and the scan reads the files without it.
    services.catalogue = catalogue.IsOpen() ? &catalogue : nullptr;
    scan = ScanTrips(recordings, LoadTripSettings(), services);
    return true;
}

QString LocalText(const TripMember& member, std::int64_t seconds)
{
    return member.timeKnown ? QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                            : QStringLiteral("-");
}

}  // namespace

int RunListCommand(const QString& dir, QTextStream& out, QTextStream& err)
{
    std::vector<RecordingEntry> recordings;
    std::optional<TripScan> scan;
    if (!ScanFolderTrips(dir, recordings, scan, out, err))
        return 1;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        RecordingEntry& entry = recordings[i];
        const RecordingSummary& summary = *scan->summaries[i];
        // A set of one whose movie holds two or more video tracks gets its channels here, so that
        // three tracks print "F,R,I"; with fewer tracks channels stay empty and the letter comes
        // from the name or folder.
        if (entry.channels.empty())
            entry.channels = ChannelsOfVideoTracks(entry.filePath, summary.videoTracks);
        // The summary is that of the set's file that carries GPS, so it rates the set.
        const GpsStatus status =
            RateGpsSource(ChannelSetLogStatus(entry), summary.family, summary.fixes, summary.positions.size());
        out << entry.dateText << '\t' << GpsStatusName(status) << '\t' << entry.filePath << '\t' << scan->trips[i]
            << '\t' << ChannelLetters(entry) << '\n';
    }
    out.flush();
    return 0;
}

int RunTripsCommand(const QString& dir, QTextStream& out, QTextStream& err)
{
    std::vector<RecordingEntry> recordings;
    std::optional<TripScan> scan;
    if (!ScanFolderTrips(dir, recordings, scan, out, err))
        return 1;
    // Each pass covers one run of consecutive recordings with the same trip number, and the next
    // pass starts just after it; trips 1, 1, 2 give the runs [0, 1] and [2, 2].
    for (std::size_t first = 0, last; first < recordings.size(); first = last + 1) {
        last = first;
        while (last + 1 < recordings.size() && scan->trips[last + 1] == scan->trips[first])
            ++last;
        const TripMember& from = scan->members[first];
        const TripMember& to = scan->members[last];
        // A negative length counts as zero, so the start never falls after the first recording's
        // file time.
        const std::int64_t start = from.endSeconds - std::max<std::int64_t>(0, from.durationSeconds);
        const std::int64_t end = to.endSeconds;
        double meters = 0.0;
        std::int32_t topSpeed = 0;
        std::size_t events = 0;
        // previous is kept across the trip's recordings, so the gap from one recording's last fix
        // to the next one's first is counted; empty positions are skipped without clearing it.
        std::optional<LatLon> previous;
        for (std::size_t i = first; i <= last; ++i) {
            const RecordingSummary& summary = *scan->summaries[i];
            for (const auto& position : summary.positions) {
                if (!position)
                    continue;
                if (previous)
                    meters += DistanceMeters(*previous, *position);
                previous = position;
            }
            topSpeed = std::max(topSpeed, summary.topSpeed);
            events += summary.events.size();
        }
        // The duration needs both ends' times; otherwise "-" is printed, as for the times
        // themselves.
        const bool timed = from.timeKnown && to.timeKnown;
        out << scan->trips[first] << '\t' << recordings[first].filePath << '\t' << recordings[last].filePath << '\t'
            << LocalText(from, start) << '\t' << LocalText(to, end) << '\t'
            << (timed ? QString::number(end - start) : QStringLiteral("-")) << '\t'
            << QString::number(meters / 1000.0, 'f', 3) << '\t' << topSpeed << '\t' << events << '\n';
    }
    out.flush();
    return 0;
}

int RunEventsCommand(const QString& file, QTextStream& out, QTextStream& err)
{
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const RecordingFileTracks read = ReadRecordingFileTracks(file);
    // Only a file that neither opened nor gave any GPS family is refused; any other file goes on
    // to the event search.
    if (!read.opened && read.tracks.family == GpsFamily::None) {
        err << "vindrel: " << file << ": cannot be read as a recording\n";
        err.flush();
        return 1;
    }
    for (const GEvent& event : FindGEvents(read.tracks.gSensorSeries, LoadTripSettings().events))
        out << event.first << '\t' << event.last << '\t' << QString::number(event.peak, 'f', 3) << '\n';
    out.flush();
    return 0;
}
