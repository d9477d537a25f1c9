#pragma once
// One listed recording: the files a camera wrote for one moment, one a channel.

#include "gps/GpsTypes.h"

#include <QChar>
#include <QString>

#include <vector>

/// One channel of a recording: the front, rear or interior picture of the same moment.
struct RecordingChannel {
    QChar letter = u'F';  ///< 'F' front, 'R' or 'B' rear, 'I' interior
    QString filePath;     ///< the movie file that holds the channel
    /// The channel's video track within that file: 0 the file's first, n its (n + 1)-th (a camera
    /// that writes all its channels into one movie).
    int videoTrack = 0;

    friend bool operator==(const RecordingChannel&, const RecordingChannel&) = default;
};

/// One row of the recording list.
struct RecordingEntry {
    QString filePath;                  ///< full path of the main channel's movie file
    QString dateText;                  ///< file time, "YYYY-MM-DD-hh:mm[:ss]"; empty until sorted
    GpsStatus gpsStatus = GpsPresent;  ///< GpsPresent for folder and drop entries
    /// Every channel of the recording in F, R, B, I order, the main one first (its file is
    /// filePath). Empty for a recording of one channel, which is filePath's front picture.
    std::vector<RecordingChannel> channels;

    friend bool operator==(const RecordingEntry&, const RecordingEntry&) = default;
};
