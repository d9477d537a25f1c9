/*
 * Handles the command-line options that run without the player window. RunCommandLineOption
 * matches the option in args[1] and its argument count, then calls one handler. Each handler
 * writes its results to out and its errors to err, and returns the exit status. The handlers that
 * need a recording's tracks load them through LoadTrack. LoadTrack installs the box reader engine
 * for the length of the call and then puts back the engine that was there before.
 */
#include "CommandLine.h"

#include "engine/Engine.h"
#include "export/ClipExport.h"
#include "gps/GpsRecord.h"
#include "gps/GpsSource.h"
#include "gps/GpsTextTrack.h"
#include "gps/GpxExport.h"
#include "gps/RecordingFile.h"
#include "gps/RecordingName.h"
#include "playback/FrameCommand.h"
#include "recordings/ListCommand.h"
#include "version/Version.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

#include <vector>

namespace {

// The usage text is printed by --help and after an unknown option. Its options and argument counts
// should match the checks in RunCommandLineOption.
const char* const kUsage =
    "Usage: vindrel [RECORDING...]\n"
    "       vindrel OPTION\n"
    "\n"
    "Plays dash-camera recordings with their route, speed and G-sensor curves.\n"
    "\n"
    "Options:\n"
    "  --dump-track FILE          print the GPS status, the GPS track of FILE and its source\n"
    "  --export-gpx FILE [OUT]    write the GPS track of FILE as GPX 1.1 to OUT or standard output\n"
    "  --list DIR                 list the recordings of DIR in time order, with their trip numbers\n"
    "                             and channels\n"
    "  --trips DIR                print the trips of DIR: number, first and last recording, start, end,\n"
    "                             seconds, km driven, top speed in km/h, G-sensor events\n"
    "  --events FILE              print the G-sensor events of FILE: first second, last second, peak\n"
    "  --families FILE            print every GPS family found in FILE: name, elements, fixes\n"
    "  --frame FILE SECONDS OUT   save the frame shown at SECONDS of FILE as a bitmap\n"
    "  --export FILE FROM TO OUT [--overlay]\n"
    "                             save seconds FROM to TO of FILE as an MP4 clip OUT with its GPS\n"
    "                             track and a GPX file beside it: copied from the key frame at or\n"
    "                             before FROM, or with --overlay re-encoded from FROM with the time,\n"
    "                             speed and coordinates drawn in\n"
    "  --help                     show this text\n"
    "\n"
    "  --verbose                  (with any of the above) write the player's log to standard error\n";

/// The movie and its tracks, read through the structure engine.
struct LoadedTrack {
    // NoGpsFile holds only until LoadTrack replaces it, first with CheckGpsLog's result and then
    // with RateGpsSource's.
    GpsStatus status = NoGpsFile;
    TextTrackData textTrack;
    std::vector<GpsSample> gpsTrack;
    std::vector<GSensorSample> gSensorSeries;
    GpsSourceInfo source;
};

// The engine's own text for its last error is preferred. The fixed phrases are used only when that
// text is empty, and an unlisted code is shown by its number.
QString ReasonFor(OSErr err)
{
    const std::string detail = CurrentEngine().LastErrorText();
    if (!detail.empty())
        return QString::fromStdString(detail);
    switch (err) {
    case kEngineFileNotFound: return QStringLiteral("no such file, or it cannot be read");
    case kEngineTruncatedMovie: return QStringLiteral("truncated movie");
    case kEngineInvalidMovie: return QStringLiteral("not a movie");
    case kEngineParamErr: return QStringLiteral("the path cannot be handed to the engine");
    default: return QStringLiteral("engine error %1").arg(err);
    }
}

// Opens the recording with the box reader engine, reads its GPS text track and builds the
// tracks; a transport stream goes straight to the camera families. On failure writes one line to
// err and returns false.
bool LoadTrack(const QString& path, LoadedTrack& loaded, QTextStream& err)
{
    // InstallEngine hands back the engine it replaces. Restore's destructor reinstalls it on every
    // return path, including the transport-stream return and the failed open. Restore holds a
    // reference, so previous must be declared before it.
    std::unique_ptr<EngineBackend> previous = InstallEngine(MakeBoxReaderEngine());
    struct Restore {
        std::unique_ptr<EngineBackend>& engine;
        ~Restore() { InstallEngine(std::move(engine)); }
    } restore{previous};

    // The GPS log check is only the starting status. RateGpsSource later combines it with the
    // family found, its fix count and the number of track elements.
    loaded.status = CheckGpsLog(path);
    if (IsTransportStreamFile(path)) {
        // No movie structure to open: the GPS is in the stream's packets, read by the families.
        GpsTracks other = ReadOtherGpsSources(path);
        loaded.gpsTrack = std::move(other.gpsTrack);
        loaded.gSensorSeries = std::move(other.gSensorSeries);
        loaded.source.family = other.family;
        loaded.source.utcMs = std::move(other.utcMs);
        loaded.source.fixes = other.fixes;
        loaded.status = RateGpsSource(loaded.status, loaded.source.family, loaded.source.fixes, loaded.gpsTrack.size());
        return true;
    }
    // The open fails if it returns an error or leaves the movie null. Both cases produce one line
    // on err and return false.
    Movie movie = nullptr;
    const OSErr error = EngineOpenMoviePath(QFile::encodeName(path).toStdString(), &movie);
    if (error != noErr || !movie) {
        err << "vindrel: " << path << ": cannot be opened as a movie: " << ReasonFor(error) << Qt::endl;
        return false;
    }
    // A damaged track is left out and said; the movie is read with what is sound.
    for (long i = 1; i <= EngineTrackCount(movie); ++i) {
        // Tracks are numbered from 1 up to and including the count. A track without media produces
        // the engine's last error text, and loading continues with the rest.
        if (!EngineTrackMedia(EngineTrackAt(movie, i)))
            err << "vindrel: " << path << ": " << QString::fromStdString(CurrentEngine().LastErrorText()) << Qt::endl;
    }
    ReadRecordingTracks(movie, path, loaded.textTrack, loaded.gpsTrack, loaded.gSensorSeries, &loaded.source);
    // The movie is disposed while the box reader engine is still installed, because Restore runs
    // only at the return.
    EngineDisposeMovie(movie);
    loaded.status = RateGpsSource(loaded.status, loaded.source.family, loaded.source.fixes, loaded.gpsTrack.size());
    return true;
}

// The path is resolved against the process's current directory, and an absolute path is returned
// unchanged.
QString Absolute(const QString& file) { return QDir::current().absoluteFilePath(file); }

}  // namespace

int DumpTrack(const QString& file, QTextStream& out, QTextStream& err)
{
    const QString path = Absolute(file);
    LoadedTrack loaded;
    if (!LoadTrack(path, loaded, err))
        return 1;
    // valid: the native track was read whole, or another family gave the track.
    const bool valid = loaded.textTrack.valid || loaded.source.family != GpsFamily::None;
    out << "# status=" << GpsStatusName(loaded.status) << " valid=" << (valid ? 1 : 0)
        << " elements=" << loaded.gpsTrack.size() << " source=" << GpsFamilyName(loaded.source.family) << '\n';
    // Writes one line per GPS element, paired by index with the G-sensor sample of the same index.
    for (std::size_t k = 0; k < loaded.gpsTrack.size(); ++k) {
        const GpsSample& g = loaded.gpsTrack[k];
        const GSensorSample& s = loaded.gSensorSeries[k];
        // QString::number writes the C locale's '.' whatever the process locale.
        out << k << '\t' << g.latitude << '\t' << g.longitude << '\t' << g.hemispheres << '\t' << g.speed << '\t'
            << QString::number(s.x, 'f', 6) << '\t' << QString::number(s.y, 'f', 6) << '\t'
            << QString::number(s.z, 'f', 6) << '\n';
    }
    out.flush();
    return 0;
}

int ExportGpx(const QString& file, const QString& outPath, QTextStream& out, QTextStream& err)
{
    const QString path = Absolute(file);
    LoadedTrack loaded;
    if (!LoadTrack(path, loaded, err))
        return 1;
    const QString name = RecordingTitle(path);
    // An empty OUT means standard output. WriteGpxTrack writes to a device, so the GPX is
    // collected in a memory buffer and passed through out as UTF-8.
    if (outPath.isEmpty()) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteGpxTrack(loaded.gpsTrack, name, buffer, loaded.source.utcMs);
        out << QString::fromUtf8(buffer.data());
        out.flush();
        return 0;
    }
    // Written aside and renamed into place, so a failure never leaves half a file behind.
    QSaveFile target(outPath);
    // The steps run in order and stop at the first failure: open, then write, then commit. A
    // QSaveFile that is never committed discards its temporary file.
    if (!target.open(QIODevice::WriteOnly) || !WriteGpxTrack(loaded.gpsTrack, name, target, loaded.source.utcMs) ||
        !target.commit()) {
        err << "vindrel: " << outPath << ": cannot be written: " << target.errorString() << Qt::endl;
        return 1;
    }
    return 0;
}

int ListFamilies(const QString& file, QTextStream& out, QTextStream& err)
{
    const QString path = Absolute(file);
    // A missing or unreadable path is refused here with the same wording ReasonFor uses, before
    // either reader is called.
    if (!QFileInfo(path).isFile()) {
        err << "vindrel: " << path << ": no such file, or it cannot be read" << Qt::endl;
        return 1;
    }
    const RecordingFileTracks native = ReadRecordingFileTracks(path);
    std::vector<GpsTracks> found;
    // The native records are listed only when they were recognised as the native family. The other
    // families follow in the order ReadEveryOtherGpsSource returns them. A file with no family
    // prints nothing and still returns 0.
    if (native.tracks.family == GpsFamily::Native)
        found.push_back(native.tracks);
    for (GpsTracks& other : ReadEveryOtherGpsSource(path))
        found.push_back(std::move(other));
    for (const GpsTracks& tracks : found)
        out << GpsFamilyName(tracks.family) << '\t' << tracks.gpsTrack.size() << '\t' << tracks.fixes << '\n';
    out.flush();
    return 0;
}

int ExportClipCommand(const QStringList& args, QTextStream& err)
{
    // RunCommandLineOption only passes 4 arguments, or 5 with --overlay last. So this check
    // depends only on whether the fifth argument is present.
    const bool overlay = args.size() == 5 && args[4] == QLatin1String("--overlay");
    bool fromOk = false, toOk = false;
    ClipExportRequest request;
    request.source = Absolute(args[0]);
    // The C locale makes "12.5" parse whatever the process locale is, while "12,5" fails. Spaces
    // around the number are trimmed.
    request.from = QLocale::c().toDouble(args[1].trimmed(), &fromOk);
    request.to = QLocale::c().toDouble(args[2].trimmed(), &toOk);
    request.out = Absolute(args[3]);
    request.overlay = overlay;
    if (!fromOk || !toOk) {
        err << "vindrel: FROM and TO are seconds, such as 12 or 12.5: " << args[1] << ' ' << args[2] << Qt::endl;
        return 1;
    }
    // The readouts are painted with the window's fonts, which need a GUI application; the
    // offscreen platform needs no display.
    // The arguments outlive the application, as it requires.
    int argc = 3;
    // These arrays are declared before gui, so they are destroyed after it.
    char arg0[] = "vindrel", arg1[] = "-platform", arg2[] = "offscreen";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    std::unique_ptr<QGuiApplication> gui;
    // Only the overlay export paints, and a second application is never created when one already
    // exists.
    if (overlay && !QCoreApplication::instance()) {
        // The platform's start-up remarks (a missing runtime folder) are not the command's to say.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        gui = std::make_unique<QGuiApplication>(argc, argv);
        // The previous handler comes back right after construction, so messages from the export
        // itself are still shown.
        qInstallMessageHandler(previous);
    }
    // Nothing sets cancel, so the export runs until it finishes or fails.
    const std::atomic_bool cancel{false};
    const ClipExportResult result = ExportClip(request, cancel);
    // Any status other than Done is reported with the exporter's own message.
    if (result.status != ClipExportStatus::Done) {
        err << "vindrel: " << result.message << Qt::endl;
        return 1;
    }
    return 0;
}

std::optional<int> RunCommandLineOption(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Returning nothing opens the window. This happens when no arguments follow the program, or
    // when the first argument does not start with "--", for example recordings to play.
    if (args.size() < 2 || !args[1].startsWith(QLatin1String("--")))
        return std::nullopt;
    const QString option = args[1];
    // Counts the arguments after the option. For example, "vindrel --export a.mov 1 2 out.mp4
    // --overlay" has 7 entries, so extra is 5 and args[6] is "--overlay".
    const qsizetype extra = args.size() - 2;
    if (option == QLatin1String("--help")) {
        // --help takes no arity check, so any arguments after it are ignored.
        out << "Vindrel " VINDREL_VERSION "\n\n" << kUsage;
        out.flush();
        return 0;
    }
    if (option == QLatin1String("--dump-track") && extra == 1)
        return DumpTrack(args[2], out, err);
    if (option == QLatin1String("--export-gpx") && (extra == 1 || extra == 2))
        return ExportGpx(args[2], extra == 2 ? args[3] : QString(), out, err);
    if (option == QLatin1String("--list") && extra == 1)
        return RunListCommand(args[2], out, err);
    if (option == QLatin1String("--trips") && extra == 1)
        return RunTripsCommand(args[2], out, err);
    if (option == QLatin1String("--families") && extra == 1)
        return ListFamilies(args[2], out, err);
    if (option == QLatin1String("--events") && extra == 1)
        return RunEventsCommand(Absolute(args[2]), out, err);
    if (option == QLatin1String("--frame") && extra == 3)
        return RunFrameCommand(args.mid(2), out, err);
    if (option == QLatin1String("--export") && (extra == 4 || (extra == 5 && args[6] == QLatin1String("--overlay"))))
        return ExportClipCommand(args.mid(2), err);
    // An unknown option, or a known one with the wrong number of arguments, echoes the arguments
    // and the usage text to err and exits with 2.
    err << "vindrel: unknown option or wrong arguments: " << args.mid(1).join(QLatin1Char(' ')) << "\n\n" << kUsage;
    err.flush();
    return 2;
}
