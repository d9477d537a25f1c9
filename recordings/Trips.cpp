/*
 * Reads the trip and event settings, measures great-circle distances, turns GPS samples into one
 * optional position per second, and builds the trip line text the map page takes.
 * SummarizeRecordingFile reads a file's tracks and passes them to Summarize, which runs each
 * sample through PositionOf and builds lineText with TripLineText. FileKeyOf gives the key under
 * which a summary is cached. GroupTrips numbers list members into trips from their file times,
 * durations and first and last fixes.
 */
#include "recordings/Trips.h"

#include "gps/RecordingFile.h"

#include <QFileInfo>
#include <QSettings>

#include <charconv>
#include <cmath>
#include <string>

namespace {

double Setting(const QSettings& settings, const char* key, double fallback)
{
    // A value that is missing, not a number, infinite, NaN or negative gives the fallback, so "-5"
    // keeps the default.
    bool ok = false;
    const double value = settings.value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0.0 ? value : fallback;
}

}  // namespace

TripSettings LoadTripSettings()
{
    TripSettings s;
    // The same file for the window and the command line: ~/.config/Vindrel/Vindrel.conf.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vindrel"),
                             QStringLiteral("Vindrel"));
    s.events.magnitude = Setting(settings, kEventThresholdKey, s.events.magnitude);
    // The fallback uses the magnitude just loaded, so a stored magnitude of 1.5 with no change
    // threshold set gives a change threshold of 3.0.
    s.events.change = Setting(settings, kEventChangeThresholdKey, 2.0 * s.events.magnitude);
    s.tripGapSeconds = Setting(settings, kTripGapKey, s.tripGapSeconds);
    s.tripDistanceMeters = Setting(settings, kTripDistanceKey, s.tripDistanceMeters);
    return s;
}

double DistanceMeters(const LatLon& a, const LatLon& b)
{
    constexpr double kEarthRadius = 6371008.8;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double dLat = (b.latitude - a.latitude) * kRad;
    const double dLon = (b.longitude - a.longitude) * kRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRad) *
                                                                   std::cos(b.latitude * kRad) * std::sin(dLon / 2) *
                                                                   std::sin(dLon / 2);
    // Rounding can push sqrt(h) slightly above 1 for nearly antipodal points; the clamp keeps asin
    // from returning NaN.
    return 2.0 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

std::optional<LatLon> RecordingSummary::FirstFix() const
{
    for (const auto& p : positions)
        if (p)
            return p;
    return std::nullopt;
}

std::optional<LatLon> RecordingSummary::LastFix() const
{
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it)
            return *it;
    return std::nullopt;
}

std::optional<LatLon> PositionOf(const GpsSample& sample)
{
    // Rejects text that does not parse, a zero on either axis, and latitudes beyond ±90 or
    // longitudes beyond ±180.
    bool okLat = false, okLon = false;
    const double lat = sample.latitude.toDouble(&okLat);
    const double lon = sample.longitude.toDouble(&okLon);
    // The map leaves out points with a zero number; so does the trip line.
    if (!okLat || !okLon || lat == 0.0 || lon == 0.0 || std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0)
        return std::nullopt;
    return LatLon{lat, lon};
}

QString TripLineText(const std::vector<std::optional<LatLon>>& positions)
{
    // to_chars writes '.' whatever the process locale.
    std::string text;
    text.reserve(positions.size() * 24);
    char number[32];
    const auto put = [&](double v) {
        const auto r = std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, 6);
        // Fixed notation with six decimals turns -122.4194 into "-122.419400". If to_chars fails,
        // the end pointer is the buffer's start and nothing is appended.
        text.append(number, r.ec == std::errc() ? r.ptr : number);
    };
    for (const auto& p : positions) {
        if (!p)
            continue;
        // Only the first kept point has no leading comma; seconds without a position add nothing.
        text += text.empty() ? "[" : ",[";
        put(p->longitude);
        text += ',';
        put(p->latitude);
        text += ']';
    }
    // The text holds only digits, signs, points, commas and brackets, so Latin-1 holds it
    // unchanged.
    return QString::fromLatin1(text);
}

RecordingSummary Summarize(const std::vector<GpsSample>& gpsTrack, const std::vector<GSensorSample>& gSensorSeries,
                           std::int64_t durationSeconds, const EventThresholds& thresholds)
{
    RecordingSummary s;
    s.readable = true;
    s.durationSeconds = durationSeconds;
    s.positions.reserve(gpsTrack.size());
    for (const GpsSample& sample : gpsTrack)
        s.positions.push_back(PositionOf(sample));
    // positions has one entry per sample, so k indexes both vectors alike; speeds of seconds
    // without a position are ignored.
    for (std::size_t k = 0; k < gpsTrack.size(); ++k)
        if (s.positions[k])
            s.topSpeed = std::max(s.topSpeed, gpsTrack[k].speed);
    s.events = FindGEvents(gSensorSeries, thresholds);
    s.lineText = TripLineText(s.positions);
    return s;
}

RecordingSummary SummarizeRecordingFile(const QString& path, const EventThresholds& thresholds)
{
    const RecordingFileTracks read = ReadRecordingFileTracks(path);
    RecordingSummary s = Summarize(read.tracks.gpsTrack, read.tracks.gSensorSeries, read.durationSeconds, thresholds);
    // Summarize always sets readable to true, so whether the file opened is put over it here.
    s.readable = read.opened;
    s.family = read.tracks.family;
    s.fixes = read.tracks.fixes;
    s.videoTracks = read.videoTracks;
    return s;
}

RecordingFileKey FileKeyOf(const QString& path)
{
    const QFileInfo info(path);
    // Size -1 marks a file that does not exist; ScanTrips then stores its summary in neither
    // cache.
    RecordingFileKey key{path, -1, 0};
    if (info.exists()) {
        key.size = info.size();
        key.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    }
    return key;
}

std::vector<int> GroupTrips(const std::vector<TripMember>& members, const TripSettings& settings)
{
    std::vector<int> trips;
    trips.reserve(members.size());
    int trip = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        bool joins = false;
        if (i > 0 && members[i].timeKnown && members[i - 1].timeKnown) {
            const TripMember& prev = members[i - 1];
            const TripMember& cur = members[i];
            // The gap runs from the previous end to this start. Previous end 1000, this end 1190
            // and duration 180 give a start at 1010 and a gap of 10, which joins under the 120
            // default. A negative duration counts as 0.
            const double gap = double(cur.endSeconds - std::max<std::int64_t>(0, cur.durationSeconds)) -
                               double(prev.endSeconds);
            joins = gap <= settings.tripGapSeconds;
            // When either side lacks a fix, time alone decides.
            if (joins && prev.lastFix && cur.firstFix)
                joins = DistanceMeters(*prev.lastFix, *cur.firstFix) <= settings.tripDistanceMeters;
        }
        // The first member never joins, so numbering starts at 1.
        if (!joins)
            ++trip;
        trips.push_back(trip);
    }
    return trips;
}
