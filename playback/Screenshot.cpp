/*
 * Saves a playing movie's current frame as a bitmap file. A shot halts the movie, asks the engine
 * for a picture at its current time, turns it into a file with BitmapFileFromDib and writes it
 * under a timestamp name. The folder is the one given, or else a writable VideoShots folder beside
 * the executable or in the pictures folder. Files are only ever created new, with a number added
 * when that second's name is taken. The wrapper version takes the picture at the movie's natural
 * size, then restores the box and plays again.
 */
#include "playback/Screenshot.h"

#include "engine/Engine.h"
#include "playback/Bitmap.h"
#include "playback/QuickTime.h"
#include "playback/VideoView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
// The first name has no number, and the rest run from -2 to -999.
constexpr int kMaxSameSecond = 999;  // names tried for shots within one second

// Makes the folder when missing; true only when a temporary file opens there, and that probe file
// is removed when it goes out of scope.
bool WritableFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    // Permission bits do not tell everything (read-only mounts): try a file.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}
}  // namespace

QString ScreenshotFileName(const QDateTime& t, QChar channel)
{
    const QDate d = t.date();
    const QTime c = t.time();
    // Each field is zero-padded, so hour 9 and minute 7 give "09h07m".
    QString name = QString::asprintf("VideoShots-%04d-%02d-%02d-%02dh%02dm%02ds", d.year(), d.month(), d.day(),
                                     c.hour(), c.minute(), c.second());
    // A null channel adds no suffix.
    if (!channel.isNull())
        name += QLatin1Char('-') + channel;
    return name + QStringLiteral(".bmp");
}

QString ScreenshotFolder(const QString& executableFolder, const QString& picturesFolder)
{
    // The folder beside the executable comes first; an empty result, when neither is writable,
    // makes WriteScreenshotFile fail.
    if (!executableFolder.isEmpty()) {
        const QString beside = QDir(executableFolder).filePath(QStringLiteral("VideoShots"));
        if (WritableFolder(beside))
            return beside;
    }
    if (!picturesFolder.isEmpty()) {
        const QString pictures = QDir(picturesFolder).filePath(QStringLiteral("VideoShots"));
        if (WritableFolder(pictures))
            return pictures;
    }
    return QString();
}

QString WriteScreenshotFile(const QString& folder, const QDateTime& localTime, const std::vector<std::uint8_t>& bytes,
                            QChar channel)
{
    if (folder.isEmpty() || bytes.empty())
        return QString();
    const QString base = ScreenshotFileName(localTime, channel);
    const QString stem = base.left(base.size() - 4);  // without ".bmp"
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        // For base X.bmp the second try is X-2.bmp; there is never an X-1.
        const QString name = n == 1 ? base : QStringLiteral("%1-%2.bmp").arg(stem).arg(n);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // NewOnly: an existing shot is never replaced, also not one made a moment ago.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name moves on to the next number; any other open failure gives up at once.
            if (QFileInfo::exists(path))
                continue;
            return QString();
        }
        const qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        // A short write or failed flush removes the file, so no truncated shot is left behind.
        if (written != qint64(bytes.size()) || !file.flush()) {
            file.close();
            file.remove();
            return QString();
        }
        file.close();
        return path;
    }
    // All 999 names for this second are taken.
    return QString();
}

QString TakeScreenshot(CVideoView& view, const QString& folder, const QDateTime& at)
{
    return view.movieWrapper ? TakeScreenshot(*view.movieWrapper, folder, at) : QString();
}

namespace {
/// The folder given (made when missing), or the usual screenshot folder.
QString ShotFolder(const QString& folder)
{
    // A given folder is made when missing but not probed for writing.
    if (!folder.isEmpty())
        return QDir().mkpath(folder) ? folder : QString();
    return ScreenshotFolder(QCoreApplication::applicationDirPath(),
                            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}
}  // namespace

QString TakeChannelScreenshot(Movie movie, QChar channel, const QString& folder, const QDateTime& at)
{
    if (!movie)
        return QString();
    // Halted first, so that the frame asked for is the one on the screen.
    EngineHaltMovie(movie);
    PicHandle picture = EngineMoviePicture(movie, EngineGetMovieTime(movie));
    if (!picture)
        return QString();
    const std::vector<std::uint8_t> dib = EnginePictureToDib(picture);
    EngineDisposePicture(picture);
    const std::vector<std::uint8_t> file = BitmapFileFromDib(dib);
    if (file.empty())
        return QString();
    // An invalid time stands for now.
    return WriteScreenshotFile(ShotFolder(folder), at.isValid() ? at : QDateTime::currentDateTime(), file, channel);
}

QString TakeScreenshot(CQuickTime& wrapper, const QString& folder, const QDateTime& at)
{
    Movie movie = wrapper.movie;
    if (!movie || !wrapper.controller)
        return QString();
    // The picture is made at the movie's own size.
    EngineRect saved;
    EngineGetMovieBox(movie, &saved);
    // Every path below puts the saved box back.
    EngineSetMovieBox(movie, wrapper.naturalBox);
    TimeScale scale = 0;
    // The time is read from the controller before halting.
    const TimeValue now = ControllerCurrentTime(wrapper.controller, &scale);
    EngineHaltMovie(movie);
    PicHandle picture = EngineMoviePicture(movie, now);
    if (!picture) {
        EngineSetMovieBox(movie, saved);
        EnginePlayMovie(movie);
        return QString();
    }
    // The small copy in the upper right third of the picture.
    const int right = saved.right, bottom = saved.bottom;
    EngineDrawPicture(picture,
                      EngineRect{0, std::int16_t(2 * (right / 3)), std::int16_t(bottom / 3), std::int16_t(right)});
    EngineSetMovieBox(movie, saved);
    // Play resumes whether or not the movie was playing before.
    EnginePlayMovie(movie);

    const std::vector<std::uint8_t> dib = EnginePictureToDib(picture);
    EngineDisposePicture(picture);
    const std::vector<std::uint8_t> file = BitmapFileFromDib(dib);
    if (file.empty())
        return QString();
    return WriteScreenshotFile(ShotFolder(folder), at.isValid() ? at : QDateTime::currentDateTime(), file);
}
