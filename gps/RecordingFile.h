#pragma once
// A recording's tracks read straight from its file, without the media engine, so that any thread
// may read them (the engine and its handles belong to the window's thread). The native records
// are read exactly as the engine's text-track reader reads them; without them, the other camera
// families are tried as ReadRecordingTracks does.

#include "GpsSource.h"

#include <QString>

/// The tracks of the recording at path and the length of its movie.
struct RecordingFileTracks {
    bool opened = false;  ///< the file is a movie the box reader could read, or a transport stream
    GpsTracks tracks;     ///< family None and empty when no source had data
    /// The movie header's duration in whole seconds; for a transport stream, the span of its time
    /// stamps.
    std::int64_t durationSeconds = 0;
    /// Undamaged video tracks of more than one frame (a camera may write all its channels into one
    /// movie).
    int videoTracks = 0;
};

RecordingFileTracks ReadRecordingFileTracks(const QString& path);
