#include "GpsSource.h"

#include "GpsReaders.h"
#include "GpsRecord.h"
#include "GpsTextTrack.h"
#include "Numbers.h"
#include "engine/BoxReaderGps.h"
#include "families/TransportStream.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace {

constexpr std::uint32_t Code(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// A file beside the movie is read whole up to this size; an NMEA log of a day is far smaller.
constexpr std::uint64_t kMaxSideFile = 64u << 20;

QString Degrees(double value)
{
    QString text = QString::fromLatin1(FormatFixed6(std::fabs(value)));
    if (value < 0)
        text.prepend(u'-');
    return text;
}

// The per-second table as the player's tracks: a second without a fix keeps the last one, and
// the seconds before the first fix take its position (not its speed).
GpsTracks Assemble(const GpsSecondTable& table, GpsFamily family)
{
    GpsTracks out;
    out.family = family;
    GpsSample current;
    for (const GpsSecondTable::Slot& slot : table.Slots()) {
        std::int64_t utc = kNoGpsTime;
        if (slot.hasFix && slot.fix.valid) {
            const GpsReading& r = slot.fix;
            current.latitude = Degrees(r.latitude);
            current.longitude = Degrees(r.longitude);
            current.hemispheres = QString(r.latitude < 0 ? u'S' : u'N') + QChar(r.longitude < 0 ? u'W' : u'E');
            current.speed = std::int32_t(std::lround(std::min(r.kmh, 100000.0)));
            utc = r.utcMs;
            ++out.fixes;
        }
        out.gpsTrack.push_back(current);
        out.gSensorSeries.push_back(slot.hasAcceleration ? GSensorSample{slot.x, slot.y, slot.z} : GSensorSample{});
        out.utcMs.push_back(utc);
    }
    const QLatin1String none("0.0");
    for (std::size_t i = 0; i < out.gpsTrack.size(); ++i) {
        if (out.gpsTrack[i].latitude == none && out.gpsTrack[i].longitude == none)
            continue;
        for (std::size_t k = 0; k < i; ++k) {
            out.gpsTrack[k].latitude = out.gpsTrack[i].latitude;
            out.gpsTrack[k].longitude = out.gpsTrack[i].longitude;
            out.gpsTrack[k].hemispheres = out.gpsTrack[i].hemispheres;
        }
        break;
    }
    return out;
}

// The bytes of a regular file, when it exists and is not too large.
bool ReadSideFile(const std::string& path, std::vector<std::uint8_t>* bytes)
{
    std::shared_ptr<const ByteSource> source;
    if (!OpenFileSource(path, &source).ok() || source->Size() > kMaxSideFile)
        return false;
    bytes->resize(std::size_t(source->Size()));
    return bytes->empty() || source->ReadAt(0, bytes->data(), bytes->size()).ok();
}

// A file beside the movie belongs to it when its name is the movie's, or the movie's less a
// trailing channel letter: a two-channel camera writes one "20260718_070333_N.gps" for its
// "…_NF.mp4" and "…_NR.mp4".
bool ReadBesideFile(const QString& path, std::string_view extension, std::vector<std::uint8_t>* bytes)
{
    const QFileInfo info(path);
    const QString name = info.completeBaseName();
    const QString ext = QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    QStringList names{name};
    if (name.size() > 1 && QStringView(u"FRBI").contains(name.back()))
        names.append(name.chopped(1));
    for (const QString& n : names) {
        if (ReadSideFile(QFile::encodeName(info.path() + u'/' + n + ext).toStdString(), bytes))
            return true;
    }
    return false;
}

}  // namespace

const char* GpsFamilyName(GpsFamily family)
{
    const auto rows = GpsFamilies();
    const int row = int(family);
    return row >= 0 && std::size_t(row) < rows.size() ? rows[std::size_t(row)].name : "none";
}

namespace {

// The families after the native one, in the order of the table, on the file at path and the files
// beside it: the first that has data, or with every, each that has.
std::vector<GpsTracks> ReadFamilies(const QString& path, bool every)
{
    std::shared_ptr<const ByteSource> file;
    OpenFileSource(QFile::encodeName(path).toStdString(), &file);
    std::unique_ptr<BoxReader> movie;
    GpsInput input;
    input.file = file.get();
    if (file && BoxReader::Open(file, &movie).ok()) {
        input.movie = movie.get();
        input.formats = TrackSampleFormats(*file);
    }
    input.sideFile = [&path](std::string_view extension, std::vector<std::uint8_t>* bytes) {
        return ReadBesideFile(path, extension, bytes);
    };
    std::vector<GpsTracks> found;
    const auto rows = GpsFamilies();
    for (std::size_t row = 0; row < rows.size() && (every || found.empty()); ++row) {
        if (!rows[row].read)
            continue;
        GpsSecondTable table;
        rows[row].read(input, table);
        if (!table.Empty())
            found.push_back(Assemble(table, GpsFamily(int(row))));
    }
    return found;
}

}  // namespace

GpsTracks ReadOtherGpsSources(const QString& path)
{
    std::vector<GpsTracks> found = ReadFamilies(path, false);
    return found.empty() ? GpsTracks{} : std::move(found.front());
}

std::vector<GpsTracks> ReadEveryOtherGpsSource(const QString& path) { return ReadFamilies(path, true); }

bool IsTransportStreamFile(const QString& path)
{
    std::shared_ptr<const ByteSource> file;
    return OpenFileSource(QFile::encodeName(path).toStdString(), &file).ok() && IsTransportStream(*file);
}

bool HasNativeGpsTrack(const QString& path)
{
    std::unique_ptr<BoxReader> movie;
    if (!BoxReader::Open(QFile::encodeName(path).toStdString(), &movie).ok() || movie->TrackCount() < 3)
        return false;
    const BoxTrack& track = movie->TrackAt(2);
    const auto& refs = track.DataReferences();
    // The engine calls a first data reference that points into the file itself 'alis'.
    if (refs.empty() || !(refs[0].SelfContained() || refs[0].type == Code("alis")))
        return false;
    const std::int64_t scale = track.MediaTimeScale();
    std::uint8_t buffer[512];
    for (std::int64_t c = 0; c < kMaxGpsSeconds; ++c) {
        std::size_t n = 0;
        const BoxResult r = movie->ReadSample(track, (c + 1) * scale, buffer, sizeof buffer, &n);
        if (r.status == BoxStatus::NoSample)
            return false;
        if (r.ok() && n >= 3 && std::size_t(buffer[0] * 256 + buffer[1]) + 2 == n &&
            (buffer[2] == 'A' || buffer[2] == 'V'))
            return true;
    }
    return false;
}

GpsStatus RateGpsSource(GpsStatus logStatus, GpsFamily family, std::size_t fixes, std::size_t elements)
{
    if (logStatus != NoGpsFile || family == GpsFamily::None || family == GpsFamily::Native)
        return logStatus;
    // Fewer than 20 % of the seconds with a fix, in integers: a < 0.2 n.
    return 5 * fixes < elements ? NoGpsInfo : GpsPresent;
}

GpsStatus RecordingGpsStatus(const QString& path)
{
    const GpsStatus status = CheckGpsLog(path);
    if (status != NoGpsFile || HasNativeGpsTrack(path))
        return status;
    const GpsTracks other = ReadOtherGpsSources(path);
    return RateGpsSource(status, other.family, other.fixes, other.gpsTrack.size());
}

bool ReadRecordingTracks(Movie movie, const QString& path, TextTrackData& textTrackData,
                         std::vector<GpsSample>& gpsTrack, std::vector<GSensorSample>& gSensorSeries,
                         GpsSourceInfo* info, GpsTracks* otherSources)
{
    ReadGpsTextTrack(movie, textTrackData);
    const bool ok = BuildTracks(textTrackData, gpsTrack, gSensorSeries);
    GpsSourceInfo found;
    found.family = gpsTrack.empty() ? GpsFamily::None : GpsFamily::Native;
    if (gpsTrack.empty()) {
        GpsTracks other = otherSources ? std::move(*otherSources) : ReadOtherGpsSources(path);
        if (other.family != GpsFamily::None) {
            gpsTrack = std::move(other.gpsTrack);
            gSensorSeries = std::move(other.gSensorSeries);
            found.family = other.family;
            found.utcMs = std::move(other.utcMs);
            found.fixes = other.fixes;
        }
    }
    if (info)
        *info = std::move(found);
    return ok || found.family != GpsFamily::None;
}
