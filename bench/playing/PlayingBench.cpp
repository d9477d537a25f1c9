// The whole player window at work, with the real engine and the built-in map provider offline.
//
//   playing_bench open [FOLDER]      double click on a row -> map page loaded -> first frame painted,
//                                    five recordings, each timed (target: under 1 s)
//   playing_bench cpu [SECONDS [MOVIE...]]
//                                    processor seconds of the window playing each MOVIE (the map
//                                    page's browser processes included) against the mpv program
//                                    playing it at 720 x 405 with its X11 output, the two taken in
//                                    turn, and the frames each dropped (target: at most 1.2 times
//                                    mpv's, no more drops than mpv). Without movies: a one-minute
//                                    1920 x 1080 H.264 recording and a 3840 x 2160 HEVC one, made
//                                    once into VINDREL_BENCH_MOVIES (default /tmp/vindrel-bench-movies)
//   playing_bench memory [FOLDER]    resident memory of the player and its browser helpers after
//                                    recording 20 and after recording 100 of recordings played back
//                                    to back (target: growth between them < 3 %)
//   playing_bench channels [SECONDS] recordings of several channels, made once into
//                                    VINDREL_BENCH_MOVIES: processor seconds of the window playing
//                                    two 1080p30 channels (the rear as an inset) against two mpv
//                                    programs playing the same files at once at the same sizes,
//                                    taken in turn for two rounds (target: ratio <= 1.15, no more
//                                    drops than the mpv's); the same for three channels (1080p
//                                    front, two 720p insets; target: no more drops than three mpv's)
//   playing_bench drift [SECONDS]    the two-channel recording in the window, the frame counters of
//                                    both pictures read from the screen every 200 ms (target: at
//                                    most one frame apart in 95 % of the readings)
//   playing_bench channels-open      double click on the row of a two-channel recording (1080p) to
//                                    the first frame of every channel, five recordings (target:
//                                    under 1 s)
//   playing_bench boundary [BOUNDARIES]
//                                    a drive of 3-second recordings (640 x 360, 25 frames a
//                                    second, a frame counter in the picture, made once into
//                                    VINDREL_BENCH_MOVIES) played through on the map page; the
//                                    counter read from the screen as fast as it can be grabbed: at
//                                    each boundary how long the last frame of one stood before the
//                                    first frame of the next was up, less one frame's time, and
//                                    the grabs between them that showed no frame (the stop
//                                    picture). Target: under 50 ms and none, at every boundary
//                                    (10 by default)
//
// Without a folder, short recordings are made with the sample tool in a temporary folder.

#include "bench/BrowserBench.h"
#include "map/MapPages.h"
#include "map/MapProvider.h"
#include "playback/EngineStartup.h"
#include "playback/QuickTime.h"
#include "playback/RealEngine.h"
#include "ui/VindrelDlg.h"

#include "tests/ui/FrameCounter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

/// Runs the event loop for a while as the player runs it: waiting for events, never polling (a
/// polling loop would be counted as the player's processor time).
void RunEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void RunEventsFor(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

template <typename Pred>
bool RunEventsUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(200);
    }
    return true;
}

/// utime + stime of a process from /proc, in seconds; its parent id through ppid.
double ProcCpu(int pid, int* ppid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    std::vector<std::string> f;
    while (rest >> field) {
        f.push_back(field);
    }
    if (f.size() < 13) {
        return 0;
    }
    *ppid = std::stoi(f[1]);
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// Processor seconds of each thread of this process by thread name, the busiest first.
std::vector<std::pair<std::string, double>> ThreadCpu()
{
    std::map<std::string, double> byName;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in("/proc/self/task/" + entry.toStdString() + "/stat");
        std::string text;
        std::getline(in, text);
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::string name = text.substr(open + 1, close - open - 1);
        // Numbered workers of one kind count together.
        while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == ':')) {
            name.pop_back();
        }
        std::istringstream rest(text.substr(close + 2));
        std::vector<std::string> f;
        for (std::string field; rest >> field;) {
            f.push_back(field);
        }
        if (f.size() >= 13) {
            byName[name] += (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    std::vector<std::pair<std::string, double>> sorted(byName.begin(), byName.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

/// This process and every process below it (the browser's helpers).
std::vector<int> ProcessTree()
{
    std::vector<std::pair<int, int>> all;  // pid, ppid
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok) {
            continue;
        }
        int ppid = 0;
        ProcCpu(pid, &ppid);
        all.push_back({pid, ppid});
    }
    std::vector<int> mine{static_cast<int>(getpid())};
    for (std::size_t i = 0; i < mine.size(); ++i) {
        for (const auto& [pid, ppid] : all) {
            if (ppid == mine[i]) {
                mine.push_back(pid);
            }
        }
    }
    return mine;
}

/// Processor seconds of this process and every process below it.
double TreeCpu()
{
    double total = 0;
    for (int pid : ProcessTree()) {
        int ppid = 0;
        total += ProcCpu(pid, &ppid);
    }
    return total;
}

long ResidentKiB(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

/// Resident memory of this process and every process below it.
long TreeResidentKiB()
{
    long total = 0;
    for (int pid : ProcessTree()) {
        total += ResidentKiB(pid);
    }
    return total;
}

QStringList MakeRecordings(const QString& folder, int count, int seconds)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/AMBA%1.MOV").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString log = folder + QStringLiteral("/gps%1.log").arg(i + 1, 4, 10, QLatin1Char('0'));
        QProcess tool;
        tool.start(QStringLiteral(VINDREL_SAMPLE_TOOL),
                   {QStringLiteral("movie"), path, QStringLiteral("--seconds"), QString::number(seconds),
                    QStringLiteral("--offset"), QString::number(100 + i * seconds), QStringLiteral("--size"),
                    QStringLiteral("640x360"), QStringLiteral("--fps"), QStringLiteral("25"), QStringLiteral("--log"),
                    log});
        tool.waitForFinished(120000);
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * (count - i)), QFileDevice::FileModificationTime);
        paths << path;
    }
    return paths;
}

QStringList RecordingsIn(const QString& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(
             {QStringLiteral("*.MOV"), QStringLiteral("*.mov"), QStringLiteral("*.MP4"), QStringLiteral("*.mp4")},
             QDir::Files, QDir::Name)) {
        paths << QDir(folder).filePath(name);
    }
    return paths;
}

struct Window {
    QTemporaryDir dir;
    QtEngineStartupUi ui;
    std::unique_ptr<CVindrelDlg> dlg;

    explicit Window(const QStringList& commandLine)
    {
        DialogServices s;
        s.folders = AppFoldersUnder(dir.path());
        s.startMediaEngine = [this] { return StartMediaEngine(ui); };
        s.writeMapPages = [](const AppFolders& folders) {
            return WriteMapPages(folders, [](const QString& m, int) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
        };
        s.isNetworkAlive = [] { return true; };  // the built-in provider works offline
        s.commandLine = commandLine;
        dlg = std::make_unique<CVindrelDlg>(std::move(s));
        dlg->show();
        RunEventsFor(1500);  // the browser's first start and the start page
    }

    void Drop(const QStringList& paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths) {
            urls << QUrl::fromLocalFile(p);
        }
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(600, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.get(), &enter);
        QDropEvent drop(QPointF(600, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.get(), &drop);
    }
};

double Median(std::vector<double> v)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The real engine the window started, or null with a line on standard error; with describe, the
// video output it chose is printed.
RealEngine* StartedEngine(bool describe)
{
    auto* real = dynamic_cast<RealEngine*>(&CurrentEngine());
    if (!real) {
        std::fprintf(stderr, "the real engine did not start\n");
    } else if (describe) {
        std::printf("video output: %s (%s)\n", VideoOutputName(real->VideoOutput().kind),
                    real->VideoOutput().reason.c_str());
    }
    return real;
}

int OpenBench(QStringList recordings)
{
    Window w({});
    w.Drop(recordings);
    CVindrelDlg& dlg = *w.dlg;
    RealEngine* real = StartedEngine(false);
    if (!real)
        return 1;
    std::vector<double> pageMs, frameMs;
    const int rows = std::min(5, static_cast<int>(recordings.size()));
    for (int row = 0; row < rows; ++row) {
        const auto t0 = std::chrono::steady_clock::now();
        const QString title = QFileInfo(dlg.recordings[static_cast<std::size_t>(row)].filePath).completeBaseName();
        dlg.OnListDoubleClick(ListSide::Left, row);
        if (!RunEventsUntil([&] { return dlg.recordingLoaded && dlg.fileNameText.text() == title; }, 10000)) {
            std::printf("row %d: not opened\n", row);
            continue;
        }
        const auto opened = std::chrono::steady_clock::now();
        const Movie movie = dlg.videoView->movieWrapper->movie;
        RunEventsUntil([&] { return real->Stats(movie).firstPaint.time_since_epoch().count() != 0; }, 3000);
        const auto painted = real->Stats(movie).firstPaint;
        const double page = std::chrono::duration<double, std::milli>(opened - t0).count();
        pageMs.push_back(page);
        if (painted.time_since_epoch().count() == 0) {
            std::printf("row %d: map page loaded and recording opened %.0f ms, no frame painted within 3 s\n", row,
                        page);
        } else {
            const double frame = std::chrono::duration<double, std::milli>(painted - t0).count();
            frameMs.push_back(frame);
            std::printf("row %d: map page loaded and recording opened %.0f ms, first frame painted %.0f ms\n", row,
                        page, frame);
        }
        RunEventsFor(1500);
    }
    std::printf(
        "median: page %.0f ms, first frame %.0f ms after the double click, %zu of %zu painted (target < 1000 ms)\n",
        Median(pageMs), Median(frameMs), frameMs.size(), pageMs.size());
    return 0;
}

/// Processor seconds of mpv programs playing the files at once, each in a window of its size;
/// *drops gets the frames they dropped together.
double MpvsCpu(const QStringList& files, const std::vector<QSize>& sizes, int seconds, long* drops)
{
    QTemporaryDir dir;
    std::vector<pid_t> pids;
    std::vector<QString> reports;
    for (int i = 0; i < files.size(); ++i) {
        const QString script = dir.filePath(QStringLiteral("drops%1.lua").arg(i));
        const QString report = dir.filePath(QStringLiteral("drops%1.txt").arg(i));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral(
                    "local vo, dec = 0, 0\n"
                    "mp.observe_property('frame-drop-count', 'number', function(_, v) vo = v or vo end)\n"
                    "mp.observe_property('decoder-frame-drop-count', 'number', function(_, v) dec = v or dec end)\n"
                    "mp.register_event('shutdown', function()\n"
                    "  local f = io.open('%1', 'w')\n"
                    "  f:write(vo + dec)\n"
                    "  f:close()\nend)\n")
                    .arg(report)
                    .toUtf8());
        f.close();
        const QSize size = sizes[std::size_t(i)];
        const std::string geometry = std::to_string(size.width()) + "x" + std::to_string(size.height());
        std::vector<std::string> args = {"mpv",
                                         "--no-config",
                                         "--really-quiet",
                                         "--vo=x11",
                                         "--geometry=" + geometry,
                                         "--autofit=" + geometry,
                                         "--hwdec=no",
                                         "--sid=no",
                                         "--script=" + QFile::encodeName(script).toStdString(),
                                         "--length=" + std::to_string(seconds),
                                         QFile::encodeName(files[i]).toStdString()};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "mpv", nullptr, nullptr, argv.data(), environ) != 0) {
            return -1;
        }
        pids.push_back(pid);
        reports.push_back(report);
    }
    double cpu = 0;
    *drops = 0;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        rusage usage{};
        if (wait4(pids[i], &status, 0, &usage) < 0) {
            return -1;
        }
        cpu += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
               usage.ru_stime.tv_usec / 1e6;
        QFile counted(reports[i]);
        *drops += counted.open(QIODevice::ReadOnly) ? counted.readAll().trimmed().toLong() : 0;
    }
    return cpu;
}

/// The two movies of the processor benchmark, made once: the sample tool's one-minute
/// 1920 x 1080 H.264 recording, and 30 s of it scaled to 3840 x 2160 and encoded as HEVC.
QStringList BenchMovies()
{
    const QByteArray env = qgetenv("VINDREL_BENCH_MOVIES");
    const QString folder = env.isEmpty() ? QStringLiteral("/tmp/vindrel-bench-movies") : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    const QString hd = folder + QStringLiteral("/hd1080-h264.mov");
    const QString uhd = folder + QStringLiteral("/uhd2160-hevc.mov");
    if (!QFileInfo::exists(hd)) {
        std::printf("making %s\n", qPrintable(hd));
        QProcess tool;
        tool.start(QStringLiteral(VINDREL_SAMPLE_TOOL),
                   {QStringLiteral("movie"), hd + QStringLiteral(".part.mov"), QStringLiteral("--seconds"),
                    QStringLiteral("60"), QStringLiteral("--size"), QStringLiteral("1920x1080"),
                    QStringLiteral("--fps"), QStringLiteral("30")});
        tool.waitForFinished(600000);
        QFile::rename(hd + QStringLiteral(".part.mov"), hd);
    }
    if (!QFileInfo::exists(uhd)) {
        std::printf("making %s (a few minutes)\n", qPrintable(uhd));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"),
                                                QStringLiteral("error"),
                                                QStringLiteral("-y"),
                                                QStringLiteral("-i"),
                                                hd,
                                                QStringLiteral("-t"),
                                                QStringLiteral("30"),
                                                QStringLiteral("-map"),
                                                QStringLiteral("0"),
                                                QStringLiteral("-c"),
                                                QStringLiteral("copy"),
                                                QStringLiteral("-c:v"),
                                                QStringLiteral("libx265"),
                                                QStringLiteral("-preset"),
                                                QStringLiteral("ultrafast"),
                                                QStringLiteral("-x265-params"),
                                                QStringLiteral("log-level=error"),
                                                QStringLiteral("-tag:v"),
                                                QStringLiteral("hvc1"),
                                                QStringLiteral("-vf"),
                                                QStringLiteral("scale=3840:2160"),
                                                QStringLiteral("-tag:s"),
                                                QStringLiteral("text"),
                                                uhd + QStringLiteral(".part.mov")});
        ffmpeg.waitForFinished(1800000);
        QFile::rename(uhd + QStringLiteral(".part.mov"), uhd);
    }
    return {hd, uhd};
}

int CpuBench(const QStringList& movies, int seconds)
{
    Window w({});
    CVindrelDlg& dlg = *w.dlg;
    RealEngine* real = StartedEngine(true);
    if (!real)
        return 1;
    // Each movie in turn, the window then the mpv program, for two rounds.
    std::map<QString, std::pair<double, double>> totals;  // movie: (window, mpv) processor seconds
    for (int round = 0; round < 2; ++round)
        for (const QString& movie : movies) {
            w.Drop({movie});
            if (!RunEventsUntil([&] { return dlg.recordingLoaded; }, 10000)) {
                std::fprintf(stderr, "%s: not opened\n", qPrintable(movie));
                return 1;
            }
            const auto selfCpu = [] {
                rusage u{};
                getrusage(RUSAGE_SELF, &u);
                return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
            };
            const Movie playing = dlg.videoView->movieWrapper->movie;
            const auto threads0 = ThreadCpu();
            const RealEngine::MovieStats atStart = real->Stats(playing);
            const double cpu0 = TreeCpu();
            const double self0 = selfCpu();
            RunEventLoopFor(seconds * 1000);
            const double ours = TreeCpu() - cpu0;
            const double self = selfCpu() - self0;
            const RealEngine::MovieStats stats = real->Stats(playing);
            const long ourDrops = stats.hasPlayer ? long(stats.framesDropped + stats.decoderFramesDropped) : -1;
            const long dropsWhileMeasured =
                ourDrops - (atStart.hasPlayer ? long(atStart.framesDropped + atStart.decoderFramesDropped) : 0);
            std::printf("%s\n  the player's own process %.2f s, the browser's helper processes %.2f s; window at %s\n",
                        qPrintable(QFileInfo(movie).fileName()), self, ours - self, qPrintable(dlg.timeText.text()));
            // Where the player's own time went, by thread (threads that ended since are left out).
            std::map<std::string, double> before(threads0.begin(), threads0.end());
            std::printf("  busiest threads:");
            int shown = 0;
            for (const auto& [name, cpu] : ThreadCpu()) {
                const double spent = cpu - before[name];
                if (spent >= 0.1 && shown++ < 8) {
                    std::printf(" %s %.2f s;", name.c_str(), spent);
                }
            }
            std::printf("\n");
            dlg.StopPlayback();
            RunEventsFor(500);
            long theirDrops = -1;
            const double theirs = MpvsCpu({movie}, {QSize(720, 405)}, seconds, &theirDrops);
            std::printf("  cpu over %d s: vindrel window %.2f s (browser processes included), mpv %.2f s, ratio %.2f "
                        "(target <= 1.2); frames dropped: vindrel %ld since the open (%ld while measured), mpv %ld\n",
                        seconds, ours, theirs, theirs > 0 ? ours / theirs : 0.0, ourDrops, dropsWhileMeasured,
                        theirDrops);
            totals[movie].first += ours;
            totals[movie].second += theirs;
        }
    for (const auto& [movie, cpu] : totals) {
        std::printf("%s over both rounds: vindrel %.2f s, mpv %.2f s, ratio %.2f (target <= 1.2)\n",
                    qPrintable(QFileInfo(movie).fileName()), cpu.first, cpu.second,
                    cpu.second > 0 ? cpu.first / cpu.second : 0.0);
    }
    return 0;
}

int MemoryBench(QStringList recordings)
{
    Window w({});
    w.Drop(recordings);
    CVindrelDlg& dlg = *w.dlg;
    dlg.OnListDoubleClick(ListSide::Left, 0);
    // Recording 20 has been played once the 21st is the current one (the list counts from 0).
    const int mark = std::min(20, static_cast<int>(recordings.size()) - 1);
    RunEventsUntil([&] { return dlg.currentRecording >= mark || dlg.stopped; }, 1200000);
    const long first = TreeResidentKiB();
    const long firstSelf = ResidentKiB(getpid());
    std::printf("after recording %d: %ld KiB (the player's own process %ld KiB)\n", mark, first, firstSelf);
    const int last = static_cast<int>(recordings.size()) - 1;
    RunEventsUntil([&] { return dlg.stopped; }, 3600000);
    RunEventsFor(1000);
    const long after = TreeResidentKiB();
    std::printf("after recording %d: %ld KiB (the player's own process %ld KiB), growth %.1f %% (target < 3 %%)\n",
                last + 1, after, ResidentKiB(getpid()), 100.0 * (after - first) / std::max(first, 1L));
    if (auto* real = dynamic_cast<RealEngine*>(&CurrentEngine())) {
        std::printf("engine: %zu movies, %zu mpv instances still held\n", real->MovieCount(), real->PlayerCount());
    }
    return 0;
}

/// A card of the sample tool with channels (F,R or F,R,I), made once into the benchmark folder;
/// the files of each moment, the main one first.
std::vector<QStringList> ChannelCard(const QString& name, const QString& channels, int count, int seconds,
                                     const QString& size, const QString& subSize)
{
    const QByteArray env = qgetenv("VINDREL_BENCH_MOVIES");
    const QString folder = (env.isEmpty() ? QStringLiteral("/tmp/vindrel-bench-movies") : QString::fromLocal8Bit(env)) +
                           QLatin1Char('/') + name;
    const QString done = folder + QStringLiteral("/made.txt");
    if (!QFileInfo::exists(done)) {
        std::printf("making %s\n", qPrintable(folder));
        QDir(folder).removeRecursively();
        QProcess tool;
        tool.start(QStringLiteral(VINDREL_SAMPLE_TOOL),
                   {QStringLiteral("card"), folder, QStringLiteral("--channels"), channels, QStringLiteral("--count"),
                    QString::number(count), QStringLiteral("--seconds"), QString::number(seconds),
                    QStringLiteral("--size"), size, QStringLiteral("--sub-size"), subSize});
        tool.waitForFinished(1800000);
        QFile list(done);
        list.open(QIODevice::WriteOnly);
        list.write(tool.readAllStandardOutput());
    }
    QFile list(done);
    list.open(QIODevice::ReadOnly);
    const QStringList files = QString::fromLocal8Bit(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int perMoment = int(channels.count(QLatin1Char(',')) + 1);
    std::vector<QStringList> moments;
    for (int i = 0; i + perMoment <= files.size(); i += perMoment) {
        moments.push_back(files.mid(i, perMoment));
    }
    return moments;
}

/// Frames the movies of the playing recording dropped (every channel's).
long SetDrops(CVindrelDlg& dlg, RealEngine& real)
{
    long drops = 0;
    const CChannelMovies& channels = dlg.Playback().Channels();
    for (std::size_t i = 0; i < channels.Count(); ++i) {
        const RealEngine::MovieStats stats = real.Stats(channels.MovieAt(i));
        if (stats.hasPlayer) {
            drops += long(stats.framesDropped + stats.decoderFramesDropped);
        }
    }
    return drops;
}

/// Opens a moment's files as the list does on a drop (the whole set), and waits for every
/// channel's first frame.
bool OpenSet(Window& w, RealEngine& real, const QStringList& files)
{
    CVindrelDlg& dlg = *w.dlg;
    w.Drop({files.front()});
    return RunEventsUntil(
        [&] {
            const CChannelMovies& channels = dlg.Playback().Channels();
            if (!dlg.recordingLoaded || channels.Count() != std::size_t(files.size())) {
                return false;
            }
            for (std::size_t i = 0; i < channels.Count(); ++i) {
                if (real.Stats(channels.MovieAt(i)).firstPaint.time_since_epoch().count() == 0) {
                    return false;
                }
            }
            return true;
        },
        15000);
}

int ChannelsCpuBench(int seconds)
{
    struct SetCase {
        const char* what;
        QStringList files;
        std::vector<QSize> sizes;  // where the window shows each channel
        double ratioTarget;        // 0: only the drops count
    };
    const std::vector<SetCase> cases = {
        {"two 1080p30 channels, the rear as an inset",
         ChannelCard(QStringLiteral("channels-2x1080"), QStringLiteral("F,R"), 1, 60, QStringLiteral("1920x1080"),
                     QStringLiteral("1920x1080"))
             .front(),
         {QSize(720, 405), QSize(240, 135)},
         1.15},
        {"three channels: 1080p30 front, two 720p30 insets",
         ChannelCard(QStringLiteral("channels-1080-2x720"), QStringLiteral("F,R,I"), 1, 60, QStringLiteral("1920x1080"),
                     QStringLiteral("1280x720"))
             .front(),
         {QSize(720, 405), QSize(240, 135), QSize(240, 135)},
         0},
    };
    Window w({});
    CVindrelDlg& dlg = *w.dlg;
    RealEngine* real = StartedEngine(true);
    if (!real)
        return 1;
    std::map<std::string, std::pair<double, double>> totals;
    std::map<std::string, std::pair<long, long>> dropTotals;
    for (int round = 0; round < 2; ++round) {
        for (const SetCase& c : cases) {
            if (!OpenSet(w, *real, c.files)) {
                std::fprintf(stderr, "%s: not every channel opened\n", c.what);
                return 1;
            }
            const long drops0 = SetDrops(dlg, *real);
            const double cpu0 = TreeCpu();
            RunEventLoopFor(seconds * 1000);
            const double ours = TreeCpu() - cpu0;
            const long ourDrops = SetDrops(dlg, *real) - drops0;
            dlg.StopPlayback();
            RunEventsFor(500);
            long theirDrops = 0;
            const double theirs = MpvsCpu(c.files, c.sizes, seconds, &theirDrops);
            std::printf("round %d, %s: cpu over %d s: vindrel window %.2f s (browser processes included), %lld mpv's "
                        "%.2f s, ratio %.2f; frames dropped: vindrel %ld, mpv's %ld\n",
                        round + 1, c.what, seconds, ours, static_cast<long long>(c.files.size()), theirs,
                        theirs > 0 ? ours / theirs : 0.0, ourDrops, theirDrops);
            totals[c.what].first += ours;
            totals[c.what].second += theirs;
            dropTotals[c.what].first += ourDrops;
            dropTotals[c.what].second += theirDrops;
        }
    }
    for (const SetCase& c : cases) {
        const auto [ours, theirs] = totals[c.what];
        const auto [ourDrops, theirDrops] = dropTotals[c.what];
        std::printf("%s, both rounds: vindrel %.2f s, mpv's %.2f s, ratio %.2f%s; drops vindrel %ld, mpv's %ld "
                    "(target: no more)\n",
                    c.what, ours, theirs, theirs > 0 ? ours / theirs : 0.0,
                    c.ratioTarget > 0 ? " (target <= 1.15)" : "", ourDrops, theirDrops);
    }
    return 0;
}

int DriftBench(int seconds)
{
    const QStringList files = ChannelCard(QStringLiteral("channels-2x1080"), QStringLiteral("F,R"), 1, 60,
                                          QStringLiteral("1920x1080"), QStringLiteral("1920x1080"))
                                  .front();
    Window w({});
    CVindrelDlg& dlg = *w.dlg;
    auto* real = dynamic_cast<RealEngine*>(&CurrentEngine());
    if (!real || !OpenSet(w, *real, files)) {
        std::fprintf(stderr, "the recording did not open\n");
        return 1;
    }
    // The main picture fills the view; the inset is a third of its width in its bottom-right
    // corner, width / 80 in from the edges.
    const QRect view = dlg.videoView->geometry();
    const int margin = view.width() / 80, insetWidth = view.width() / 3, insetHeight = insetWidth * 9 / 16;
    const QRect main = view;
    const QRect inset(view.right() + 1 - margin - insetWidth, view.bottom() + 1 - margin - insetHeight, insetWidth,
                      insetHeight);
    std::map<int, int> apart;  // frames apart: readings
    int unread = 0, readings = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000 && !dlg.stopped && dlg.recordingLoaded) {
        RunEventLoopFor(200);
        const QImage screen =
            dlg.screen()->grabWindow(dlg.winId(), view.x(), view.y(), view.width(), view.height()).toImage();
        const FrameCounter front = ReadFrameCounter(screen, main.translated(-view.topLeft()));
        const FrameCounter rear = ReadFrameCounter(screen, inset.translated(-view.topLeft()));
        ++readings;
        if (front.channel != 1 || rear.channel != 2) {
            ++unread;
            continue;
        }
        ++apart[std::abs(front.frame - rear.frame)];
    }
    int within = 0, read = 0;
    std::printf("frames apart (readings):");
    for (const auto& [frames, count] : apart) {
        std::printf(" %d (%d)", frames, count);
        read += count;
        within += frames <= 1 ? count : 0;
    }
    std::printf("\n%d readings over %lld s, %d unreadable; at most one frame apart in %.1f %% of those read "
                "(target >= 95 %%)\n",
                readings, static_cast<long long>(t.elapsed() / 1000), unread, read > 0 ? 100.0 * within / read : 0.0);
    return 0;
}

int ChannelsOpenBench()
{
    const std::vector<QStringList> moments = ChannelCard(QStringLiteral("channels-open"), QStringLiteral("F,R"), 5, 6,
                                                         QStringLiteral("1920x1080"), QStringLiteral("1920x1080"));
    Window w({});
    CVindrelDlg& dlg = *w.dlg;
    RealEngine* real = StartedEngine(false);
    if (!real)
        return 1;
    QStringList all;
    for (const QStringList& m : moments) {
        all << m;
    }
    w.Drop(all);
    RunEventsFor(1000);
    std::vector<double> frameMs;
    const int rows = std::min<int>(5, int(dlg.recordings.size()));
    for (int row = 0; row < rows; ++row) {
        const std::size_t channels = dlg.recordings[std::size_t(row)].channels.size();
        const auto t0 = std::chrono::steady_clock::now();
        dlg.OnListDoubleClick(ListSide::Left, row);
        std::chrono::steady_clock::time_point last{};
        const bool all = RunEventsUntil(
            [&] {
                const CChannelMovies& open = dlg.Playback().Channels();
                if (dlg.currentRecording != row || !dlg.recordingLoaded || open.Count() != channels) {
                    return false;
                }
                for (std::size_t i = 0; i < open.Count(); ++i) {
                    const auto painted = real->Stats(open.MovieAt(i)).firstPaint;
                    if (painted.time_since_epoch().count() == 0 || painted < t0) {
                        return false;
                    }
                    last = std::max(last, painted);
                }
                return true;
            },
            10000);
        if (!all) {
            std::printf("row %d: not every channel showed a frame within 10 s\n", row);
            continue;
        }
        frameMs.push_back(std::chrono::duration<double, std::milli>(last - t0).count());
        std::printf("row %d: %zu channels, the last first frame up %.0f ms after the double click\n", row, channels,
                    frameMs.back());
        RunEventsFor(1500);
    }
    std::printf("median %.0f ms, slowest %.0f ms (target < 1000 ms)\n", Median(frameMs),
                frameMs.empty() ? -1.0 : *std::max_element(frameMs.begin(), frameMs.end()));
    return 0;
}

int BoundaryBench(int boundaries)
{
    constexpr int kSeconds = 3;
    constexpr double kFrameMs = 1000.0 / 30;  // the sample tool's default frame rate
    const std::vector<QStringList> moments = ChannelCard(QStringLiteral("boundary-%1").arg(boundaries + 1),
                                                         QStringLiteral("F"), boundaries + 1, kSeconds,
                                                         QStringLiteral("640x360"), QStringLiteral("640x360"));
    Window w({});
    CVindrelDlg& dlg = *w.dlg;
    QStringList files;
    for (const QStringList& m : moments) {
        files << m.front();
    }
    w.Drop(files);
    RunEventsFor(1000);
    // The recordings of a drive have GPS: the map page shows their routes.
    for (int i = 0; i < int(dlg.recordings.size()); ++i) {
        dlg.RecordingListModel().SetGpsStatus(i, GpsPresent);
    }
    int pageLoads = 0;
    QObject::connect(&dlg.mapView, &QWebEngineView::loadStarted, [&] { ++pageLoads; });
    dlg.OnListDoubleClick(ListSide::Left, 0);
    if (!RunEventsUntil([&] { return dlg.recordingLoaded; }, 15000)) {
        std::fprintf(stderr, "the first recording did not open\n");
        return 1;
    }
    const int loadsAtStart = pageLoads;
    const QRect view = dlg.videoView->geometry();
    struct Grab {
        double ms;
        int frame;  // -1: no counter on the screen
    };
    std::vector<Grab> grabs;
    QElapsedTimer t;
    t.start();
    while (!dlg.stopped && t.elapsed() < (boundaries + 1) * kSeconds * 1000 + 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QImage screen =
            dlg.screen()->grabWindow(dlg.winId(), view.x(), view.y(), view.width(), view.height()).toImage();
        if (dlg.stopped) {
            break;  // the stop after the last recording is no boundary
        }
        const FrameCounter c = ReadFrameCounter(screen, QRect(QPoint(0, 0), view.size()));
        grabs.push_back({double(t.nsecsElapsed()) / 1e6, c.channel == 1 ? c.frame : -1});
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < grabs.size(); ++i) {
        intervals.push_back(grabs[i].ms - grabs[i - 1].ms);
    }
    int found = 0, good = 0;
    int last = -1;  // the frame shown last, and when it first appeared
    double lastAt = 0;
    int unread = 0;  // grabs without a frame since it appeared
    for (const Grab& g : grabs) {
        if (g.frame < 0) {
            unread += last >= 0 ? 1 : 0;
            continue;
        }
        if (last >= 0 && g.frame < last && last - g.frame > 10) {
            const double gap = g.ms - lastAt - kFrameMs;
            ++found;
            good += gap < 50 && unread == 0 ? 1 : 0;
            std::printf("boundary %2d: frame %3d up at %7.0f ms, frame %d of the next at %7.0f ms: %5.1f ms beyond "
                        "a frame's time, %d grabs without a frame\n",
                        found, last, lastAt, g.frame, g.ms, gap, unread);
        }
        if (g.frame != last) {
            last = g.frame;
            lastAt = g.ms;
            unread = 0;
        }
    }
    std::printf("%d boundaries of %d, %d under 50 ms with no grab between them showing no frame; %zu grabs, median "
                "%.1f ms apart; map page loads after the first recording: %d (target: %d of %d, no page load)\n",
                found, boundaries, good, grabs.size(), Median(intervals), pageLoads - loadsAtStart, boundaries,
                boundaries);
    return good == boundaries ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBrowserBench();
    QApplication app(argc, argv);
    UseOfflineTiles();

    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    QTemporaryDir made;
    if (mode == QLatin1String("open")) {
        const QStringList recs = args.size() > 1 ? RecordingsIn(args[1]) : MakeRecordings(made.path(), 5, 6);
        return OpenBench(recs);
    }
    if (mode == QLatin1String("cpu")) {
        QStringList movies;
        for (const QString& m : args.mid(2)) {
            movies << QFileInfo(m).absoluteFilePath();
        }
        return CpuBench(movies.isEmpty() ? BenchMovies() : movies, args.size() > 1 ? args[1].toInt() : 20);
    }
    if (mode == QLatin1String("memory")) {
        const QStringList recs = args.size() > 1 ? RecordingsIn(args[1]) : MakeRecordings(made.path(), 100, 3);
        return MemoryBench(recs);
    }
    if (mode == QLatin1String("channels")) {
        return ChannelsCpuBench(args.size() > 1 ? args[1].toInt() : 30);
    }
    if (mode == QLatin1String("drift")) {
        return DriftBench(args.size() > 1 ? args[1].toInt() : 60);
    }
    if (mode == QLatin1String("channels-open")) {
        return ChannelsOpenBench();
    }
    if (mode == QLatin1String("boundary")) {
        return BoundaryBench(args.size() > 1 ? std::max(1, args[1].toInt()) : 10);
    }
    std::fprintf(stderr, "usage: playing_bench open [FOLDER] | cpu [SECONDS [MOVIE...]] | memory [FOLDER] | "
                         "channels [SECONDS] | drift [SECONDS] | channels-open | boundary [BOUNDARIES]\n");
    return 2;
}
