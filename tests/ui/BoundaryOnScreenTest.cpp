// Three recordings of one drive in the player window, read back from the X server while they play
// through: at both boundaries the last frame of one recording is followed by the first frame of
// the next, no grab in between shows anything but a recording's frame (the stop picture has no
// frame counter), the map page is not loaded again and every recording's route is drawn on it.

#include "DialogHarness.h"
#include "FrameCounter.h"

#include "playback/RealEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

TEST(BoundaryOnScreen, ATripPlaysThroughBothBoundariesWithoutTheStopPictureAndItsRouteGoesOn)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        GTEST_SKIP() << "needs an X server and ffmpeg";
    }
    DialogHarness h;
    const QString card = h.dir.filePath(QStringLiteral("card"));
    QProcess tool;
    tool.start(QStringLiteral(VINDREL_SAMPLE_TOOL),
               {QStringLiteral("card"), card, QStringLiteral("--channels"), QStringLiteral("F"),
                QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--seconds"), QStringLiteral("3"),
                QStringLiteral("--size"), QStringLiteral("320x180")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList files = QString::fromLocal8Bit(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 3);

    CVindrelDlg& dlg = h.Start();
    auto* real = dynamic_cast<RealEngine*>(&CurrentEngine());
    ASSERT_NE(real, nullptr);
    if (!real->VideoOutput().NativeWindow()) {
        GTEST_SKIP() << "mpv does not draw into a window here: " << real->VideoOutput().reason;
    }
    std::vector<RecordingEntry> drive;
    for (const QString& file : files) {
        RecordingEntry entry;
        entry.filePath = file;
        entry.gpsStatus = GpsPresent;
        drive.push_back(entry);
    }
    // The browser's first start and the start page, before the map page is asked for.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return dlg.mapView.url().fileName() == QStringLiteral("startup.html") && !dlg.mapView.page()->isLoading();
        },
        20000));
    dlg.RecordingListModel().Replace(drive);
    dlg.RecordingListModel().FillList();
    dlg.OnListDoubleClick(ListSide::Left, 0);
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordingLoaded && dlg.nextSecond > 0; }, 15000));
    ASSERT_EQ(dlg.mapView.url().fileName(), QStringLiteral("googlearth.html"));
    int pageLoads = 0;
    QObject::connect(&dlg.mapView, &QWebEngineView::loadStarted, [&] { ++pageLoads; });

    // Grabs as fast as they come until the last recording has played a second: the counter's
    // frame number starts again at 0 in every recording.
    const QRect view = dlg.videoView->geometry();
    std::vector<int> frames;  // -1: no frame on the screen
    const bool through = WaitUntil(
        [&] {
            const QImage screen =
                dlg.screen()->grabWindow(dlg.winId(), view.x(), view.y(), view.width(), view.height()).toImage();
            const FrameCounter c = ReadFrameCounter(screen, QRect(QPoint(0, 0), view.size()));
            if (c.channel == 1 || !frames.empty()) {  // from the first recording's first frame on
                frames.push_back(c.channel == 1 ? c.frame : -1);
            }
            return dlg.currentRecording == 2 && dlg.nextSecond > 1;
        },
        30000);
    ASSERT_TRUE(through) << "at recording " << dlg.currentRecording;
    int boundaries = 0;
    std::string blank;  // where grabs showed no frame, with the frames around them
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] < 0) {
            blank += " " + std::to_string(frames[i - 1]) + "|-|" +
                     std::to_string(frames.at(std::min(i + 1, frames.size() - 1)));
        }
        boundaries += frames[i] >= 0 && frames[i - 1] >= 0 && frames[i] + 20 < frames[i - 1] ? 1 : 0;
    }
    EXPECT_EQ(blank, "") << "grabs without a recording's frame among " << frames.size();
    EXPECT_EQ(boundaries, 2);
    EXPECT_EQ(pageLoads, 0);
    EXPECT_NE(dlg.latitudeText.text(), QStringLiteral("000.000000"));

    // Every recording's route on the page (the trip line is none of them).
    const auto routes = [&] {
        auto value = std::make_shared<int>(-1);  // the answer may come after a wait gave up
        dlg.mapView.page()->runJavaScript(
            QStringLiteral("map._overlays.filter(function (o) { return o instanceof BMap.Polyline && "
                           "o !== tripLine && o.getPath().length > 0; }).length"),
            [value](const QVariant& v) { *value = v.isValid() ? v.toInt() : -2; });
        WaitUntil([&] { return *value != -1; }, 2000);
        return *value;
    };
    int drawn = -1;
    EXPECT_TRUE(WaitUntil([&] { return (drawn = routes()) == 3; }, 10000)) << drawn << " routes drawn";
}
