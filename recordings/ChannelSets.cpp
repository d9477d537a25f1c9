/*
 * Groups recording files into channel sets, meaning the files of one moment recorded by the front,
 * rear, back and interior cameras. ParseChannelName turns a path into a moment key and a channel
 * letter, taken from the file name's last letter or from a channel folder. GroupChannelSets
 * collects files of equal key, one per letter, ordered F, R, B, I. SetsOfFiles lists the folders
 * of the given files to find partners, then returns only the sets that hold a given file. The
 * remaining functions read GPS status or tracks across a set's files, where the first file that
 * has GPS wins.
 */
#include "recordings/ChannelSets.h"

#include "gps/GpsRecord.h"
#include "gps/GpsSource.h"
#include "gps/RecordingName.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A letter's index here is its rank; any other character ranks 4, after all four.
constexpr char16_t kLetters[] = u"FRBI";  // the order of a set's channels

int LetterRank(QChar letter)
{
    for (int i = 0; i < 4; ++i)
        if (letter == QChar(kLetters[i]))
            return i;
    return 4;
}

// The i >= 0 test covers n - 2 and n - 3 when rest is only one or two characters long.
bool IsDigit(QStringView text, qsizetype i) { return i >= 0 && text[i] >= u'0' && text[i] <= u'9'; }

// True when a channel letter may follow rest: rest ends in a time or sequence number, directly
// ("...0012" + F), after a parking mark ("...0012P" + F), a separator ("..._00_" + F) or a
// recording mode ("..._083000_N" + F).
bool MomentBeforeLetter(QStringView rest)
{
    // "0012" + F: the last character is a digit. "0012P" + F: P after a digit. "_083000_N" + F: a
    // mode letter after "_" and a digit.
    const qsizetype n = rest.size();
    if (n == 0)
        return false;
    if (IsDigit(rest, n - 1))
        return true;
    const QChar last = rest[n - 1];
    if ((last == u'_' || last == u'-' || last == u'P') && IsDigit(rest, n - 2))
        return true;
    const bool mode = last == u'N' || last == u'E' || last == u'P' || last == u'M';
    return mode && n >= 3 && rest[n - 2] == u'_' && IsDigit(rest, n - 3);
}

// Empty when the path has no '/'.
QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// With no '/' the index is -1 and the whole path is the name.
QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// The cleaned absolute form of a path, so that a file named and the same file listed compare equal.
QString Normal(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Appends the recording files of folder (a cleaned absolute path), and with channelFolders those
// of its channel folders too.
bool ListFolder(const QString& folder, bool channelFolders, std::vector<QString>& paths)
{
    // Fails only when the folder itself cannot be listed; an unreadable channel folder below it is
    // skipped silently. The recursion passes false, so it goes one level deep at most.
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    // Unsorted: the file system's own order. Hidden and system entries count like any other, and
    // so do folders whose names end like a movie.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (IsRecordingFile(path))
            paths.push_back(path);
        else if (channelFolders && it.fileInfo().isDir() && !ChannelFolderLetter(it.fileName()).isNull())
            ListFolder(path, false, paths);
    }
    return true;
}

}  // namespace

// Case-insensitive, for example "Rear" and "REAR" both give 'R'.
QChar ChannelFolderLetter(const QString& folderName)
{
    const QString name = folderName.toLower();
    if (name == u"front")
        return u'F';
    if (name == u"rear")
        return u'R';
    if (name == u"back")
        return u'B';
    if (name == u"interior" || name == u"inside")
        return u'I';
    return QChar();
}

// For "/cam/0012F.mp4" the stem "0012F" gives letter F and key "/cam", "-", "0012", ".mp4". Its
// partner "/cam/0012R.mp4" has the same key with letter R. For "/cam/Rear/0012.mp4" the key holds
// "/cam" and "c" instead, so files in channel folders never join files named with a letter in the
// parent folder.
ChannelName ParseChannelName(const QString& path)
{
    QString folder = FolderOf(path);
    const QString name = NameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);

    const QChar folderLetter = ChannelFolderLetter(NameOf(folder));
    if (!folderLetter.isNull())
        folder = FolderOf(folder);  // the channel folder is not part of the moment

    ChannelName result;
    result.letter = folderLetter.isNull() ? QChar(u'F') : folderLetter;
    // The size test keeps a one-letter stem such as "F" whole. Without a letter suffix the
    // folder's letter, or F, stays.
    if (stem.size() >= 2 && LetterRank(stem.back()) < 4 && MomentBeforeLetter(QStringView(stem).chopped(1))) {
        result.letter = stem.back();
        stem.chop(1);
    }
    // NUL cannot occur in a path, so the parts cannot run into each other.
    const QChar nul(u'\0');
    result.key = folder + nul + (folderLetter.isNull() ? u'-' : u'c') + nul + stem + nul + extension;
    return result;
}

// A single file gives its parsed letter; a set gives its letters in order, for example "F,R".
QString ChannelLetters(const RecordingEntry& entry)
{
    if (entry.channels.empty())
        return QString(ParseChannelName(entry.filePath).letter);
    QString letters;
    for (const RecordingChannel& channel : entry.channels) {
        if (!letters.isEmpty())
            letters += u',';
        letters += channel.letter;
    }
    return letters;
}

// Duplicates are skipped because channels made from video tracks all share one file path.
std::vector<QString> SetFiles(const RecordingEntry& entry)
{
    std::vector<QString> files{entry.filePath};
    for (const RecordingChannel& channel : entry.channels)
        if (std::find(files.begin(), files.end(), channel.filePath) == files.end())
            files.push_back(channel.filePath);
    return files;
}

// A second file with a key and letter already in the group starts a new group of its own. byKey
// still points at the first group, so a later file of a free letter joins the first group. Groups
// keep the order in which their keys first appear.
std::vector<RecordingEntry> GroupChannelSets(const std::vector<QString>& paths, GpsStatus status)
{
    std::vector<std::vector<RecordingChannel>> groups;
    QHash<QString, std::size_t> byKey;
    for (const QString& path : paths) {
        const ChannelName name = ParseChannelName(path);
        const auto it = byKey.constFind(name.key);
        if (it != byKey.cend()) {
            std::vector<RecordingChannel>& group = groups[*it];
            const bool taken = std::any_of(group.begin(), group.end(),
                                           [&](const RecordingChannel& c) { return c.letter == name.letter; });
            if (!taken) {
                group.push_back(RecordingChannel{name.letter, path, 0});
                continue;
            }
        } else {
            byKey.insert(name.key, groups.size());
        }
        groups.push_back({RecordingChannel{name.letter, path, 0}});
    }

    std::vector<RecordingEntry> sets;
    sets.reserve(groups.size());
    for (std::vector<RecordingChannel>& group : groups) {
        // stable_sort keeps the input order among files of equal rank. The first file after
        // sorting becomes the entry's path.
        std::stable_sort(group.begin(), group.end(), [](const RecordingChannel& a, const RecordingChannel& b) {
            return LetterRank(a.letter) < LetterRank(b.letter);
        });
        RecordingEntry entry{group.front().filePath, QString(), status, {}};
        // channels is filled only for real sets; a lone file keeps it empty.
        if (group.size() > 1)
            entry.channels = std::move(group);
        sets.push_back(std::move(entry));
    }
    return sets;
}

bool ListRecordingFiles(const QString& folder, std::vector<QString>& paths)
{
    // The folder is normalized so that listed paths compare equal with normalized given paths.
    return !folder.isEmpty() && ListFolder(Normal(folder), true, paths);
}

std::vector<RecordingEntry> SetsOfFiles(const std::vector<QString>& files, GpsStatus status)
{
    // The files given come first, so that where two files claim one letter of a moment the one
    // given keeps it.
    std::vector<QString> given;
    QSet<QString> seen;
    for (const QString& file : files) {
        const QString path = Normal(file);
        if (!seen.contains(path)) {
            seen.insert(path);
            given.push_back(path);
        }
    }
    std::vector<QString> all = given;
    QSet<QString> listed;
    for (const QString& path : given) {
        // A file in a channel folder has its partners in the other channel folders beside it. The
        // folder is listed with its channel folders, whichever of its files asked first.
        QString folder = FolderOf(path);
        // A file in a channel folder is looked up from the parent folder, so the sibling channel
        // folders are listed too.
        if (!ChannelFolderLetter(NameOf(folder)).isNull())
            folder = FolderOf(folder);
        if (folder.isEmpty() || listed.contains(folder))
            continue;
        listed.insert(folder);
        std::vector<QString> found;
        ListFolder(folder, true, found);
        for (QString& candidate : found) {
            if (!seen.contains(candidate)) {
                seen.insert(candidate);
                all.push_back(std::move(candidate));
            }
        }
    }

    // Every given path is in all, so each given path belongs to exactly one set and the lookup
    // below always finds it.
    std::vector<RecordingEntry> sets = GroupChannelSets(all, status);
    QHash<QString, std::size_t> setOfFile;
    for (std::size_t i = 0; i < sets.size(); ++i)
        for (const QString& file : SetFiles(sets[i]))
            setOfFile.insert(file, i);
    std::vector<RecordingEntry> result;
    std::vector<bool> taken(sets.size(), false);
    // Sets come out in the order of their first given file. A set reached from two given files is
    // returned once, and sets holding only listed files are left out.
    for (const QString& path : given) {
        const std::size_t i = setOfFile.value(path);
        if (!taken[i]) {
            taken[i] = true;
            result.push_back(std::move(sets[i]));
        }
    }
    return result;
}

std::vector<RecordingChannel> ChannelsOfVideoTracks(const QString& path, int videoTracks)
{
    std::vector<RecordingChannel> channels;
    if (videoTracks < 2)
        return channels;
    const QChar letters[] = {u'F', u'R', u'I'};
    for (int track = 0; track < std::min(videoTracks, 3); ++track)
        channels.push_back(RecordingChannel{letters[track], path, track});
    return channels;
}

GpsStatus ChannelSetLogStatus(const RecordingEntry& entry)
{
    // The first file whose log check is not NoGpsFile decides the status.
    for (const QString& file : SetFiles(entry)) {
        const GpsStatus status = CheckGpsLog(file);
        if (status != NoGpsFile)
            return status;
    }
    return NoGpsFile;
}

GpsStatus ChannelSetGpsStatus(const RecordingEntry& entry)
{
    const GpsStatus log = ChannelSetLogStatus(entry);
    if (log != NoGpsFile)
        return log;
    // A file with a native GPS track ends the search with NoGpsFile and no other source is rated.
    // Otherwise the first file with another GPS source is rated.
    for (const QString& file : SetFiles(entry)) {
        if (HasNativeGpsTrack(file))
            return NoGpsFile;
        const GpsTracks other = ReadOtherGpsSources(file);
        if (other.family != GpsFamily::None)
            return RateGpsSource(NoGpsFile, other.family, other.fixes, other.gpsTrack.size());
    }
    return NoGpsFile;
}

// gpsChannel receives the index in entry.channels of the file that had GPS, or 0 when that file is
// not among the channels. It receives -1 when no file had GPS, and then the first file's tracks
// are returned.
RecordingFileTracks ReadSetTracks(const RecordingEntry& entry, int* gpsChannel)
{
    const std::vector<QString> files = SetFiles(entry);
    RecordingFileTracks main;
    for (std::size_t i = 0; i < files.size(); ++i) {
        RecordingFileTracks read = ReadRecordingFileTracks(files[i]);
        if (read.tracks.family != GpsFamily::None) {
            if (gpsChannel) {
                const auto it = std::find_if(entry.channels.begin(), entry.channels.end(),
                                             [&](const RecordingChannel& c) { return c.filePath == files[i]; });
                *gpsChannel = it == entry.channels.end() ? 0 : int(it - entry.channels.begin());
            }
            return read;
        }
        if (i == 0)
            main = std::move(read);
    }
    if (gpsChannel)
        *gpsChannel = -1;
    return main;
}
