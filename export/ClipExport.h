#pragma once
// Exporting a range of a recording as a clip to hand on: a stream copy from the key frame at or
// before the start, or a re-encoded clip with the date and time, the speed and the coordinates
// drawn into the picture. Either way the clip carries the recording's GPS for its seconds as the
// player's own GPS text track, and a GPX file of the same name lies beside it.
//
// Nothing here needs a display or a window; the window runs ExportClip on a worker thread.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct ClipExportRequest {
    QString source;             ///< the recording's main file
    QStringList otherChannels;  ///< further channels of the set, drawn side by side (overlay only)
    double from = 0;            ///< seconds of the source
    double to = 0;              ///< seconds of the source, after from
    QString out;                ///< the clip's path; must not exist
    bool overlay = false;       ///< re-encode with the readouts drawn in, else copy the streams
    int speedUnit = 0;          ///< the meter's unit index: 0 km/h, 1 m/h
};

enum class ClipExportStatus {
    Done,
    Cancelled,
    OutExists,     ///< the clip or its GPX file already exists
    EmptyRange,    ///< to is not after from
    OutsideRange,  ///< the range is not inside the recording
    Unplayable,    ///< the source cannot be read as a movie (cut, damaged, unknown)
    Unwritable,    ///< the target folder cannot be written
    WriteFailed,   ///< writing failed on the way (a full disk); nothing is left
};

struct ClipExportResult {
    ClipExportStatus status = ClipExportStatus::Unplayable;
    QString message;   ///< one line for the user or standard error; empty when Done
    QString clipPath;  ///< the clip written, when Done
    QString gpxPath;   ///< the GPX file beside it, when Done and the range has GPS
    /// The recording's time at the clip's first frame, when Done: the key frame at or before from
    /// for a copy, from itself with the readouts.
    double clipStart = 0;
};

/// fraction is 0..1 of the work done; called from the thread running ExportClip.
using ClipExportProgress = std::function<void(double fraction)>;

/// Writes the clip into a temporary file in the target folder and names it at the end, so a
/// cancel, a failure or a kill leaves no partial clip. The source is only read. Blocks until done;
/// cancel is polled between frames.
ClipExportResult ExportClip(const ClipExportRequest& request, const std::atomic_bool& cancel,
                            const ClipExportProgress& progress = {});

/// The clip's default path: <videos folder>/Vindrel/<recording name>_<from>-<to>.mp4, with from
/// and to in whole seconds.
QString DefaultClipPath(const QString& videosFolder, const QString& recordingName, double from, double to);
