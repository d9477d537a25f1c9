// The player window with a folder of recordings: from the folder chosen (and its first recording
// double-clicked, as a user would) to the trip line drawn on the map page, with the real engine
// and the built-in map provider offline. The event loop is watched all the while by a 2 ms timer:
// every gap between its ticks longer than 50 ms is a stall in which the window did not answer.
//
//   trips_bench FOLDER [ROUNDS [--without-trips | --target-ms MS | --stepping]]
//
// --without-trips takes the trips away from the window and measures the same steps up to half a
// second after the recording has opened: the stalls that are the window's own without them.
// --stepping, once the trip line is drawn, steps through 20 recordings the ways a user does (next,
// previous, a double click on a row, a click on the trip line), each up to its recording playing
// and half a second more, and gives the longest stall of each step. Target: no stall over 50 ms.
// The first round reads every recording not in the catalogue on disk (all of them when the
// catalogue is empty: run with XDG_CACHE_HOME set to an empty folder), the later ones (one unless
// ROUNDS says more) choose the same folder again and find the summaries in memory. Target: the
// trip line drawn within MS (3000 unless given), no stall over 50 ms but the movie's opening.

#include "bench/BrowserBench.h"
#include "map/MapPages.h"
#include "map/MapProvider.h"
#include "playback/EngineStartup.h"
#include "recordings/Catalogue.h"
#include "ui/TripView.h"
#include "ui/VindrelDlg.h"
#include "window/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Gaps between the ticks of a short timer: how long the event loop was away.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) {
                gapsMs_.push_back(double(now - last_) / 1e6);
                if (gapsMs_.back() > 50.0)
                    stalls_.push_back({double(last_) / 1e6, double(now) / 1e6});
            }
            last_ = now;
        });
    }
    void Start()
    {
        gapsMs_.clear();
        stalls_.clear();
        last_ = -1;
        clock_.start();
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    double MaxMs() const { return gapsMs_.empty() ? 0.0 : *std::max_element(gapsMs_.begin(), gapsMs_.end()); }
    int Over(double ms) const
    {
        return int(std::count_if(gapsMs_.begin(), gapsMs_.end(), [ms](double g) { return g > ms; }));
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    std::vector<double> gapsMs_;

public:
    struct Span {
        double fromMs, toMs;
    };
    std::vector<Span> stalls_;  ///< each stall over 50 ms, from Start()
    double NowMs() const { return double(clock_.nsecsElapsed()) / 1e6; }
    /// Stalls over 50 ms that do not hold one of the spans.
    int OverExcept(const std::vector<Span>& spans) const
    {
        return int(std::count_if(stalls_.begin(), stalls_.end(), [&](const Span& g) {
            return std::none_of(spans.begin(), spans.end(),
                                [&](const Span& o) { return g.fromMs <= o.fromMs && o.toMs <= g.toMs; });
        }));
    }
};

// Times the window's handling of "page loaded" (message 1025), in which the recording is opened:
// the movie, its tracks and the start of playback, the work of the playback side.
class OpenTimer : public QObject {
public:
    OpenTimer(CVindrelDlg& dlg, const StallWatch& watch) : dlg_(dlg), watch_(watch) { dlg.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != &dlg_ || e->type() != static_cast<QEvent::Type>(WM_MAP_DOCUMENT_COMPLETE) || inside_)
            return false;
        inside_ = true;
        const double from = watch_.NowMs();
        QCoreApplication::sendEvent(&dlg_, e);
        spans.push_back({from, watch_.NowMs()});
        longestMs = std::max(longestMs, spans.back().toMs - from);
        inside_ = false;
        return true;
    }
    double longestMs = 0;
    std::vector<StallWatch::Span> spans;

private:
    CVindrelDlg& dlg_;
    const StallWatch& watch_;
    bool inside_ = false;
};

template <typename Pred>
bool RunEventsUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(200);
    }
    return true;
}

int PageInt(CVindrelDlg& dlg, const QString& expression)
{
    int value = -1;
    bool done = false;
    dlg.mapView.page()->runJavaScript(expression, [&](const QVariant& v) {
        value = v.isValid() ? v.toInt() : -1;
        done = true;
    });
    RunEventsUntil([&] { return done; }, 5000);
    return value;
}

/// Steps through 20 recordings: next, next, previous, a double click on a row, a click on the trip
/// line, and round again. Returns the longest stall.
double Stepping(CVindrelDlg& dlg, StallWatch& watch)
{
    const int count = int(dlg.recordings.size());
    double longest = 0;
    for (int step = 0; step < 20; ++step) {
        const int current = dlg.currentRecording;
        int target = current;
        const char* how = "";
        watch.Start();
        switch (step % 5) {
        case 0:
        case 1:
            how = "next";
            target = std::min(current + 1, count - 1);
            dlg.OnNext();
            break;
        case 2:
            how = "previous";
            target = std::max(current - 1, 0);
            dlg.OnPrev();
            break;
        case 3: {
            how = "double click";
            // Three rows further on its page, or back to the page's top.
            const int row = (current % RowsPerPage + 3) % RowsPerPage;
            target = current - current % RowsPerPage + row;
            if (target >= count) {
                target = current - current % RowsPerPage;
            }
            dlg.RecordingListModel().PlayIndex(target);  // the page of the row, then its double click
            break;
        }
        default: {
            how = "trip line click";
            // The trip line's first point of the recording four on (or back), if the line holds it.
            const int wanted = current + 4 < count ? current + 4 : std::max(current - 4, 0);
            const auto& points = dlg.tripView->TripPoints();
            const auto it = std::find_if(points.begin(), points.end(),
                                         [&](const std::pair<int, int>& p) { return p.first == wanted; });
            if (it == points.end()) {
                std::printf("step %2d: the trip line does not reach recording %d\n", step + 1, wanted);
                continue;
            }
            target = wanted;
            dlg.tripView->OnMapClicked(1, std::intptr_t(it - points.begin()));
            break;
        }
        }
        QElapsedTimer t;
        t.start();
        const QString title = QFileInfo(dlg.recordings[std::size_t(target)].filePath).completeBaseName();
        const bool opened = RunEventsUntil(
            [&] {
                return dlg.currentRecording == target && dlg.recordingLoaded && dlg.nextSecond > 0 &&
                       dlg.fileNameText.text().startsWith(title);
            },
            10000);
        const qint64 openedMs = t.elapsed();
        RunEventsUntil([] { return false; }, 500);
        watch.Stop();
        longest = std::max(longest, watch.MaxMs());
        std::printf("step %2d: %-15s to recording %3d  %s in %4lld ms  longest stall %6.1f ms  stalls over 50 ms %d\n",
                    step + 1, how, target, opened ? "playing" : "NOT PLAYING", static_cast<long long>(openedMs),
                    watch.MaxMs(), watch.Over(50.0));
        std::fflush(stdout);
    }
    std::printf("stepping through 20 recordings: longest stall %.1f ms (target < 50 ms)\n", longest);
    return longest;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBrowserBench();
    QApplication app(argc, argv);
    UseOfflineTiles();
    if (argc < 2) {
        std::fprintf(stderr, "usage: trips_bench FOLDER [ROUNDS [--without-trips | --target-ms MS | --stepping]]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir dir;
    QtEngineStartupUi ui;
    DialogServices s;
    s.folders = AppFoldersUnder(dir.path());
    s.startMediaEngine = [&ui] { return StartMediaEngine(ui); };
    s.writeMapPages = [](const AppFolders& folders) {
        return WriteMapPages(folders, [](const QString& m, int) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
    };
    s.browseForFolder = [folder](QWidget*) { return folder; };
    CVindrelDlg dlg(std::move(s));
    dlg.show();
    RunEventsUntil([] { return false; }, 1500);  // the browser's first start and the start page

    StallWatch watch;
    OpenTimer opening(dlg, watch);
    int status = 0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const bool withoutTrips = argc > 3 && std::strcmp(argv[3], "--without-trips") == 0;
    const bool stepping = argc > 3 && std::strcmp(argv[3], "--stepping") == 0;
    const qint64 targetMs = argc > 4 && std::strcmp(argv[3], "--target-ms") == 0 ? std::atoll(argv[4]) : 3000;
    {
        Catalogue catalogue(Catalogue::DefaultPath());
        std::printf("catalogue %s: %lld files at start\n", qPrintable(catalogue.Path()),
                    static_cast<long long>(catalogue.Count()));
    }
    if (withoutTrips) {
        dlg.tripView.reset();
        for (int r = 0; r < rounds; ++r) {
            watch.Start();
            opening.longestMs = 0;
            opening.spans.clear();
            QElapsedTimer t;
            t.start();
            dlg.OnFolder();
            dlg.OnListDoubleClick(ListSide::Left, 0);
            RunEventsUntil([&] { return dlg.recordingLoaded; }, 60000);
            const qint64 openedMs = t.elapsed();
            RunEventsUntil([] { return false; }, 500);
            watch.Stop();
            std::printf(
                "without trips: recording open %lld ms (opening the movie took %.1f ms)  longest stall %.1f ms  "
                "stalls over 50 ms %d, besides the opening %d:",
                static_cast<long long>(openedMs), opening.longestMs, watch.MaxMs(), watch.Over(50.0),
                watch.OverExcept(opening.spans));
            for (const StallWatch::Span& g : watch.stalls_)
                std::printf(" %.0f-%.0f", g.fromMs, g.toMs);
            std::printf("\n");
        }
        return 0;
    }
    for (int r = 0; r < rounds; ++r) {
        const char* round = r == 0 ? "start" : "again";
        watch.Start();
        opening.longestMs = 0;
        opening.spans.clear();
        QElapsedTimer t;
        t.start();
        qint64 scannedMs = -1;
        const QMetaObject::Connection c =
            QObject::connect(&dlg.tripView->Scanner(), &TripScanner::Finished, [&] { scannedMs = t.elapsed(); });
        int progressReports = 0;
        const QMetaObject::Connection progress =
            QObject::connect(&dlg.tripView->Scanner(), &TripScanner::Progress, [&](int, int) { ++progressReports; });
        qint64 sentMs = -1;
        const QMetaObject::Connection sent =
            QObject::connect(dlg.tripView.get(), &CTripView::TripLineSent, [&](int points) {
                if (points > 0 && sentMs < 0)
                    sentMs = t.elapsed();
            });
        dlg.OnFolder();
        const qint64 listedMs = t.elapsed();
        dlg.OnListDoubleClick(ListSide::Left, 0);
        const qint64 clickedMs = t.elapsed();
        qint64 openedMs = -1;
        const bool drawn = RunEventsUntil(
            [&] {
                if (openedMs < 0 && dlg.recordingLoaded)
                    openedMs = t.elapsed();
                const std::size_t points = dlg.tripView->TripPoints().size();
                return dlg.recordingLoaded && points > 0 &&
                       PageInt(dlg, QStringLiteral("tripCoordinates.length")) == int(points);
            },
            60000);
        const qint64 drawnMs = t.elapsed();
        watch.Stop();
        QObject::disconnect(c);
        QObject::disconnect(sent);
        QObject::disconnect(progress);
        std::printf("%-7s recordings %zu  listed %lld ms  read %lld ms  trip line drawn %lld ms (%zu points)  "
                    "longest stall %.1f ms  stalls over 50 ms %d  %s\n",
                    round, dlg.recordings.size(), static_cast<long long>(listedMs), static_cast<long long>(scannedMs),
                    static_cast<long long>(drawnMs), dlg.tripView->TripPoints().size(), watch.MaxMs(), watch.Over(50.0),
                    drawn && drawnMs < targetMs ? "" : "MISSED");
        // The window's own share of the trip work: the events of the open recording and the trip
        // line's script, as done when it is opened.
        QElapsedTimer own;
        own.start();
        dlg.tripView->RecordingOpened();
        const double ownMs = double(own.nsecsElapsed()) / 1e6;
        const int tripStalls = watch.OverExcept(opening.spans);
        std::printf("        double click done %lld ms, recording open %lld ms (opening the movie took %.1f ms); "
                    "stalls over 50 ms besides the opening %d; trip work on the window thread %.1f ms\n",
                    static_cast<long long>(clickedMs), static_cast<long long>(openedMs), opening.longestMs, tripStalls,
                    ownMs);
        const std::shared_ptr<const TripScan> scan = dlg.tripView->Scanner().Result();
        std::printf("        files read %zu (the others from the catalogue or memory); progress shown %d times; "
                    "trip line sent at %lld ms; stalls over 50 ms (from-to ms):",
                    scan ? scan->filesRead : 0, progressReports, static_cast<long long>(sentMs));
        for (const StallWatch::Span& g : watch.stalls_)
            std::printf(" %.0f-%.0f", g.fromMs, g.toMs);
        std::printf("\n");
        std::fflush(stdout);
        if (!drawn || drawnMs >= targetMs || tripStalls > 0)
            status = 1;
        if (stepping)
            break;
    }
    if (stepping && Stepping(dlg, watch) > 50.0)
        status = 1;
    return status;
}
