#pragma once
// The clip's movie, written through FFmpeg's libraries into an already created file (url): a
// stream copy from the key frame at or before the start, or a decode, paint and encode from
// exactly the start. Both write the video, the sound (AAC; silence where the recording has none,
// so the GPS is always the third track) and the GPS records as the third track. Memory stays
// bounded: one packet or frame of each stream at a time, whatever the clip's length.

#include "ClipExport.h"
#include "gps/GpsSource.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <limits>

struct ClipJob {
    QString source;
    QStringList otherChannels;
    double from = 0;
    double to = 0;
    int speedUnit = 0;
    GpsTracks gps;  ///< the recording's track, element k for second k
    /// The time of the recording's second 0 (seconds since 1970) where no GPS time is known:
    /// its file time less its length. The smallest value when unknown.
    std::int64_t fileStartSeconds = std::numeric_limits<std::int64_t>::min();
    QString url;  ///< where FFmpeg writes (the temporary file)
};

struct ClipWriteResult {
    ClipExportStatus status = ClipExportStatus::WriteFailed;
    QString message;
    double clipStart = 0;          ///< the source time of the clip's first frame
    std::int64_t firstSecond = 0;  ///< the source second whose GPS element is the clip's element 0
    std::int64_t seconds = 0;      ///< the clip's GPS seconds
};

ClipWriteResult CopyClip(const ClipJob& job, const std::atomic_bool& cancel, const ClipExportProgress& progress);
ClipWriteResult EncodeClip(const ClipJob& job, const std::atomic_bool& cancel, const ClipExportProgress& progress);

/// The length of a recording without a movie index (a transport stream), from its time stamps as
/// FFmpeg reads them; false with the reason when it cannot be read.
bool ProbeMovieLength(const QString& path, double* seconds, QString* why);
