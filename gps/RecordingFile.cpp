/*
 * Reads a recording's GPS and acceleration tracks, its length and its count of usable video
 * channels straight from the file through the box reader. ReadRecordingFileTracks opens the movie,
 * counts its video tracks and decodes the third track's native records with BuildTracks. When
 * those records give elements, the result is Native, with no GPS times and one fix per record
 * starting with 'A'. Otherwise ReadOtherGpsSources gives the tracks. A file the box reader cannot
 * open still counts as opened when it is a transport stream, with its duration taken from its time
 * stamps.
 */
#include "RecordingFile.h"

#include "GpsRecord.h"
#include "engine/BoxReader.h"
#include "families/TransportStream.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kAlias = (std::uint32_t('a') << 24) | (std::uint32_t('l') << 16) | (std::uint32_t('i') << 8) |
                                 std::uint32_t('s');
constexpr std::uint32_t kVideo = (std::uint32_t('v') << 24) | (std::uint32_t('i') << 16) | (std::uint32_t('d') << 8) |
                                 std::uint32_t('e');
// One native record per second, so this caps the read at 48 hours, which is 172800 samples.
constexpr std::int64_t kMaxSeconds = 48 * 3600;

// Video tracks that can show a picture: not damaged, and more than one frame (a single frame is
// a cover picture, not a channel).
int CountVideoTracks(const BoxReader& movie)
{
    int count = 0;
    for (std::size_t i = 0; i < movie.TrackCount(); ++i) {
        const BoxTrack& track = movie.TrackAt(i);
        // A track counts only when all three hold: its handler is kVideo, it reports no damage,
        // and it has more than one sample.
        count += track.HandlerType() == kVideo && track.Damage().empty() && track.SampleCount() > 1 ? 1 : 0;
    }
    return count;
}

// The record texts of the third track, as ReadGpsTextTrack reads them through the engine. False
// when the movie has no such track.
bool ReadNativeRecords(const BoxReader& movie, std::vector<QString>& texts)
{
    if (movie.TrackCount() < 3)
        return false;
    const BoxTrack& track = movie.TrackAt(2);
    const auto& refs = track.DataReferences();
    if (refs.empty() || !(refs[0].SelfContained() || refs[0].type == kAlias))
        return false;
    const std::int64_t scale = track.MediaTimeScale();
    if (scale <= 0)
        return false;
    // The count is first clipped to 2^30 so the cast to a signed value cannot wrap, then to
    // kMaxSeconds: 5000 samples stay 5000, while 10^9 becomes 172800.
    const std::int64_t count =
        std::min<std::int64_t>(std::int64_t(std::min<std::uint64_t>(track.SampleCount(), 1u << 30)), kMaxSeconds);
    std::uint8_t buffer[512];
    for (std::int64_t c = 0; c < count; ++c) {
        std::size_t n = 0;
        // Zeroing the buffer keeps a short read from being checked against the previous sample's
        // leading bytes.
        std::memset(buffer, 0, sizeof buffer);
        // Sample c is looked up at media time (c + 1) * scale, for example 2000 for c = 1 at scale
        // 1000. NoSample means the track has ended.
        const BoxResult r = movie.ReadSample(track, (c + 1) * scale, buffer, sizeof buffer, &n);
        if (r.status == BoxStatus::NoSample)
            break;
        if (!r.ok() || n > sizeof buffer)
            continue;
        // The first two bytes are a big-endian length of the text. For example, n = 50 with bytes
        // 0 and 48 gives length 48, and 48 + 2 matches.
        const std::size_t length = std::size_t(buffer[0]) * 256 + buffer[1];
        if (n >= 3 && length + 2 == n && (buffer[2] == 'A' || buffer[2] == 'V'))
            texts.push_back(QString::fromLatin1(reinterpret_cast<const char*>(buffer + 2), qsizetype(length)));
        else
            texts.push_back(QString());
    }
    return true;
}

}  // namespace

RecordingFileTracks ReadRecordingFileTracks(const QString& path)
{
    RecordingFileTracks out;
    std::unique_ptr<BoxReader> movie;
    if (BoxReader::Open(QFile::encodeName(path).toStdString(), &movie).ok() && movie) {
        out.opened = true;
        // Integer division truncates, so a duration of 125500 at a time scale of 1000 gives 125
        // seconds.
        out.durationSeconds = std::int64_t(movie->Duration() / movie->TimeScale());
        out.videoTracks = CountVideoTracks(*movie);
        std::vector<QString> texts;
        if (ReadNativeRecords(*movie, texts)) {
            BuildTracks(true, texts, out.tracks.gpsTrack, out.tracks.gSensorSeries);
            if (!out.tracks.gpsTrack.empty()) {
                out.tracks.family = GpsFamily::Native;
                // Native records carry no GPS time here, so every element gets kNoGpsTime.
                out.tracks.utcMs.assign(out.tracks.gpsTrack.size(), kNoGpsTime);
                for (const QString& t : texts)
                    out.tracks.fixes += t.startsWith(u'A') ? 1 : 0;
                return out;
            }
            out.tracks.gSensorSeries.clear();
        }
    }
    // This is reached both when the movie did not open and when it had no native elements.
    out.tracks = ReadOtherGpsSources(path);
    // A transport stream has no movie header: its length comes from its time stamps.
    std::shared_ptr<const ByteSource> file;
    // Only a file the box reader could not open is tried as a transport stream; a movie that
    // opened keeps its header's duration.
    if (!out.opened && OpenFileSource(QFile::encodeName(path).toStdString(), &file).ok() && IsTransportStream(*file)) {
        out.opened = true;
        const TsTimes times = TransportStreamTimes(*file);
        if (times.found)
            out.durationSeconds = std::int64_t(times.Seconds());
    }
    return out;
}
