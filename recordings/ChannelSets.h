#pragma once
// Channel sets: the files a camera writes for one moment, one a channel (front, rear, interior),
// make one recording. They are recognised by name and folder:
//   - a channel letter right before the extension, after a time or sequence number
//     ("2026_0314_083000_0012F.MP4" / "...0012R.MP4", "20260314083000_000123F.MP4",
//     "NO20260314-083000-000123B.MP4"), after a parking mark ("...0012PF.MP4"), after a separator
//     ("REC_2026_03_14_08_30_00_F.MP4"), or after a recording mode ("20260314_083000_NF.mp4": N
//     normal, E event, P parking, M manual; the mode belongs to the moment, not to the channel);
//   - folders named Front, Rear, Back, Interior or Inside (any case) holding the channels' files
//     ("Normal/Front/NO...F.MP4" beside "Normal/Back/NO...B.MP4", or files of equal names);
//   - a movie with several video tracks: each track after the first is another channel (that
//     needs the file's content; see ChannelsOfVideoTracks).
// Letters: F front, R and B rear, I interior. A letter counts only where one of these schemes
// puts it ("..._CAR.MP4" and "BRIDGE.MP4" carry none); a name without one is a front channel.
// Files pair only when everything but the letter (and the channel folder) is the same. The main
// channel is the front, else the first of R, B, I.

#include "gps/RecordingFile.h"
#include "recordings/RecordingEntry.h"

#include <QString>

#include <vector>

/// Where a file stands among the channels of its moment.
struct ChannelName {
    QChar letter = u'F';  ///< F, R, B or I; F when neither the name nor the folder gives one
    /// What every file of the same moment shares: the folder (above its channel folder), the name
    /// without its channel letter, and the extension.
    QString key;
};

/// The channel letter of a folder name (Front F, Rear R, Back B, Interior and Inside I, in any
/// case); a null QChar for any other name.
QChar ChannelFolderLetter(const QString& folderName);

/// The channel and moment of the file at path, from its name and folder only.
ChannelName ParseChannelName(const QString& path);

/// The letters of a set in their order (F, R, B, I), joined by commas: "F,R". A set of one gives
/// the letter its name or folder carries.
QString ChannelLetters(const RecordingEntry& entry);

/// The files of a set, each once, the main channel's first.
std::vector<QString> SetFiles(const RecordingEntry& entry);

/// Groups the files into sets, in the order of each set's first file; every entry gets status.
/// A letter met twice for one moment (the same file named twice, or "X.MP4" beside "XF.MP4")
/// keeps its first file in the set; the other becomes a set of its own.
std::vector<RecordingEntry> GroupChannelSets(const std::vector<QString>& paths, GpsStatus status = GpsPresent);

/// Appends the recording files of folder and of its channel folders (Front, Rear, ...), in the
/// order the file system lists them. False when folder cannot be read.
bool ListRecordingFiles(const QString& folder, std::vector<QString>& paths);

/// The sets that hold the given files, each set once, in the order of the first file given that
/// it holds; their other channels are looked for beside them on disk (in the file's folder, or in
/// the other channel folders beside the file's channel folder). A file that does not exist is a
/// set of one.
std::vector<RecordingEntry> SetsOfFiles(const std::vector<QString>& files, GpsStatus status = GpsPresent);

/// The channels of a movie that holds videoTracks pictures: F (its first video track), R, then I;
/// empty for fewer than two tracks; tracks past the third are left out.
std::vector<RecordingChannel> ChannelsOfVideoTracks(const QString& path, int videoTracks);

/// The GPS status of a set the player was given by name: the rating of the first GPS log found
/// beside any of its files; without a log, the rating of the first file that has GPS (the native
/// records give NoGpsFile, another family the rating of its fixes), as RecordingGpsStatus rates
/// one file.
GpsStatus ChannelSetGpsStatus(const RecordingEntry& entry);

/// The log rating of a set: the first of its files' CheckGpsLog that found a log, else NoGpsFile.
GpsStatus ChannelSetLogStatus(const RecordingEntry& entry);

/// The tracks of the set's channel that carries GPS: the first channel (main first, then in the
/// order of channels) whose file has a track of any family. gpsChannel, when given, is set to that
/// channel's index in entry.channels (0 for a set of one), or -1 when no file has GPS; the main
/// file's reading is returned then.
RecordingFileTracks ReadSetTracks(const RecordingEntry& entry, int* gpsChannel = nullptr);
