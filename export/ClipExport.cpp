#include "ClipExport.h"

#include "ClipGps.h"
#include "ClipRange.h"
#include "ClipTarget.h"
#include "ClipWriter.h"
#include "ExportLog.h"
#include "engine/BoxReader.h"
#include "gps/GpsSource.h"
#include "gps/GpxExport.h"
#include "gps/RecordingFile.h"
#include "gps/RecordingName.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdarg>
#include <utility>
#include <vector>

namespace {

// FFmpeg's own messages go to the export's log instead of standard error, where the command line
// keeps one line for a refusal.
void ForwardFfmpegMessage(void* object, int level, const char* format, va_list args)
{
    if (level > AV_LOG_VERBOSE || !lcExport().isDebugEnabled())
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
    qCDebug(lcExport).noquote() << QString::fromLocal8Bit(line).trimmed();
}

ClipExportResult Refusal(ClipExportStatus status, const QString& message)
{
    qCInfo(lcExport) << "export refused:" << message;
    ClipExportResult r;
    r.status = status;
    r.message = message;
    return r;
}

// The movie's length in seconds, or the reason it cannot be played (a cut file, a damaged one).
bool MovieLength(const QString& path, double* seconds, QString* why)
{
    if (IsTransportStreamFile(path))
        return ProbeMovieLength(path, seconds, why);
    std::unique_ptr<BoxReader> movie;
    const BoxResult r = BoxReader::Open(QFile::encodeName(path).toStdString(), &movie);
    if (!r.ok() || !movie) {
        *why = QString::fromStdString(r.message.empty() ? std::string("not a movie") : r.message);
        if (r.status == BoxStatus::Truncated)
            *why = QStringLiteral("it is cut off (") + *why + QLatin1Char(')');
        return false;
    }
    *seconds = double(movie->Duration()) / double(movie->TimeScale());
    return true;
}

}  // namespace

ClipExportResult ExportClip(const ClipExportRequest& request, const std::atomic_bool& cancel,
                            const ClipExportProgress& progress)
{
    // FFmpeg has one message hook for the whole process, and mpv, whose instances come and go
    // with the recordings, sets it and puts FFmpeg's own printer back when its first instance
    // ends. So the hook is set again for every export, and the printer is told to keep to
    // errors: an export's encoder statistics never reach standard error, whoever holds the hook.
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(ForwardFfmpegMessage);

    const QString source = QFileInfo(request.source).absoluteFilePath();
    const QString out = QDir::cleanPath(QFileInfo(request.out).absoluteFilePath());
    const QString gpx = GpxPathFor(out);
    const QString log = LogPathForClip(out);

    if (!std::isfinite(request.from) || !std::isfinite(request.to) || request.to <= request.from)
        return Refusal(ClipExportStatus::EmptyRange,
                       QStringLiteral("the range is empty: %1 s to %2 s").arg(request.from).arg(request.to));
    if (gpx == out)
        return Refusal(ClipExportStatus::OutExists,
                       out + QStringLiteral(": the GPX file beside the clip takes that name"));
    if (PathTaken(out))
        return Refusal(ClipExportStatus::OutExists, out + QStringLiteral(": already exists; it is not replaced"));
    if (PathTaken(gpx))
        return Refusal(ClipExportStatus::OutExists, gpx + QStringLiteral(": already exists; it is not replaced"));
    if (PathTaken(log))
        return Refusal(ClipExportStatus::OutExists, log + QStringLiteral(": already exists; it is not replaced"));
    if (!QFileInfo(source).isFile())
        return Refusal(ClipExportStatus::Unplayable, source + QStringLiteral(": no such file, or it cannot be read"));

    double length = 0;
    QString why;
    if (!MovieLength(source, &length, &why))
        return Refusal(ClipExportStatus::Unplayable, source + QStringLiteral(": cannot be played: ") + why);
    for (const QString& other : request.otherChannels) {
        double otherLength = 0;
        if (!MovieLength(other, &otherLength, &why))
            return Refusal(ClipExportStatus::Unplayable, other + QStringLiteral(": cannot be played: ") + why);
    }
    // A millisecond of slack for a range typed as the length the player shows.
    if (request.from < 0 || request.to > length + 1e-3)
        return Refusal(ClipExportStatus::OutsideRange,
                       QStringLiteral("the range %1 s to %2 s is not inside the recording (0 s to %3 s)")
                           .arg(request.from)
                           .arg(request.to)
                           .arg(length, 0, 'f', 3));

    const QString folder = QFileInfo(out).absolutePath();
    ClipTarget clip, track, logTarget;
    if (!QFileInfo(folder).isDir() || !clip.Create(folder, &why))
        return Refusal(ClipExportStatus::Unwritable,
                       folder + QStringLiteral(": cannot be written") + (why.isEmpty() ? QString() : ": " + why));

    ClipJob job;
    job.source = source;
    job.otherChannels = request.otherChannels;
    job.from = request.from;
    job.to = std::min(request.to, length);
    job.speedUnit = request.speedUnit;
    job.gps = ReadRecordingFileTracks(source).tracks;
    const QFileInfo sourceInfo(source);
    // The camera closes the file at its end: its first second is the file time less the length.
    if (sourceInfo.lastModified().isValid())
        job.fileStartSeconds = sourceInfo.lastModified().toSecsSinceEpoch() - std::int64_t(std::llround(length));
    job.url = clip.Path();
    qCInfo(lcExport) << (request.overlay ? "overlay" : "lossless") << "export of" << source << job.from << "s to"
                     << job.to << "s into" << out << "with" << job.gps.gpsTrack.size() << "seconds of GPS";

    const ClipWriteResult written = request.overlay ? EncodeClip(job, cancel, progress)
                                                    : CopyClip(job, cancel, progress);
    if (written.status != ClipExportStatus::Done)
        return Refusal(written.status, written.message);

    // The GPX file of the clip's seconds, written aside as the clip is.
    const GpsTracks seconds = ClipSeconds(job.gps, written.firstSecond, written.seconds);
    bool withGpx = false;
    for (const GpsSample& g : seconds.gpsTrack)
        withGpx = withGpx || g.latitude != QLatin1String("0.0") || g.longitude != QLatin1String("0.0");
    if (withGpx) {
        if (!track.Create(folder, &why))
            return Refusal(ClipExportStatus::WriteFailed, gpx + QStringLiteral(": cannot be written: ") + why);
        QFile file(track.Path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !WriteGpxTrack(seconds.gpsTrack, QFileInfo(out).completeBaseName(), file, seconds.utcMs) || !file.flush())
            return Refusal(ClipExportStatus::WriteFailed,
                           gpx + QStringLiteral(": cannot be written: ") + file.errorString());
        file.close();
        // The player's log of the same seconds, so that the clip opened on its own shows its route.
        if (!logTarget.Create(folder, &why))
            return Refusal(ClipExportStatus::WriteFailed, log + QStringLiteral(": cannot be written: ") + why);
        QFile logFile(logTarget.Path());
        bool logWritten = logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (std::size_t k = 0; logWritten && k < seconds.gpsTrack.size(); ++k) {
            const QByteArray line =
                NativeRecordFor(seconds.gpsTrack[k],
                                k < seconds.gSensorSeries.size() ? seconds.gSensorSeries[k] : GSensorSample{},
                                k < seconds.utcMs.size() ? seconds.utcMs[k] : kNoGpsTime) +
                '\n';
            logWritten = logFile.write(line) == line.size();
        }
        if (!logWritten || !logFile.flush())
            return Refusal(ClipExportStatus::WriteFailed,
                           log + QStringLiteral(": cannot be written: ") + logFile.errorString());
        logFile.close();
    }
    if (cancel.load())
        return Refusal(ClipExportStatus::Cancelled, QStringLiteral("cancelled"));

    // The clip, then its GPX file and log, each under its name only when complete; the clip
    // without the files beside it would be half the export, so a refusal takes back what is named.
    std::vector<std::pair<ClipTarget*, QString>> pieces{{&clip, out}};
    if (withGpx)
        pieces.insert(pieces.end(), {{&track, gpx}, {&logTarget, log}});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& [target, path] = pieces[i];
        if (target->Publish(path, &why))
            continue;
        for (std::size_t j = 0; j < i; ++j)
            QFile::remove(pieces[j].second);
        const bool exists = PathTaken(path);
        return Refusal(exists ? ClipExportStatus::OutExists : ClipExportStatus::WriteFailed,
                       path + (exists ? QStringLiteral(": already exists; it is not replaced")
                                      : QStringLiteral(": cannot be written: ") + why));
    }
    if (progress)
        progress(1.0);
    ClipExportResult result;
    result.status = ClipExportStatus::Done;
    result.clipPath = out;
    result.gpxPath = withGpx ? gpx : QString();
    result.clipStart = written.clipStart;
    qCInfo(lcExport) << "export done:" << out << "from" << written.clipStart << "s of the recording";
    return result;
}

QString DefaultClipPath(const QString& videosFolder, const QString& recordingName, double from, double to)
{
    return videosFolder + QStringLiteral("/Vindrel/") + recordingName + QLatin1Char('_') +
           QString::number(static_cast<long long>(from)) + QLatin1Char('-') +
           QString::number(static_cast<long long>(to)) + QStringLiteral(".mp4");
}
