// Clip export from the window, end to end: I and O on a playing recording, the band on the
// progress slider, the export dialog with its default name (a taken one replaced by a free one),
// the export in the background with its result in the title strip.

#include "PlayingHarness.h"

#include "ui/ClipView.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kTimeoutMs = 15000;

}  // namespace

TEST(ExportWindow, IAndOSetTheRangeAndTheExportSaysItsResultWhilePlaybackGoesOn)
{
    QTemporaryDir files;
    const QString movie = MakeRecording(files.path(), QStringLiteral("AMBA0001.MOV"), 20, true, 30);
    DialogHarness h({movie});
    h.services.videosFolder = files.path() + QStringLiteral("/videos");
    CVindrelDlg& dlg = StartRecorded(h);
    CClipView& clip = *dlg.clipView;

    dlg.activateWindow();  // the keys are the window's
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordingLoaded && dlg.progressSlider.position() >= 2; }, kTimeoutMs));

    // X: around the drive's hard brake (one event, within local seconds 9 to 14), held inside the
    // 20 seconds. The band lies under the event's tick: the tick stays red, the band is yellow.
    ASSERT_EQ(dlg.progressSlider.marks().size(), 1u);
    const auto [brakeFirst, brakeLast] = dlg.progressSlider.marks()[0];
    QTest::keyClick(&dlg, Qt::Key_X);
    ASSERT_EQ(dlg.progressSlider.band(),
              std::make_optional(std::make_pair(std::max(0, brakeFirst - 10), std::min(20, brakeLast + 10))));
    const QImage slider = dlg.progressSlider.grab().toImage();
    const SliderGeometry& g = dlg.progressSlider.sliderGeometry();
    const QColor tick = slider.pixelColor(PositionToPixel(g, brakeFirst), 7);
    const QColor band = slider.pixelColor(PositionToPixel(g, 17), 7);  // far from the thumb
    EXPECT_TRUE(tick.red() > 200 && tick.green() < 80 && tick.blue() < 80) << tick.name().toStdString();
    EXPECT_TRUE(band.red() > band.blue() + 40 && band.green() > band.blue() + 40) << band.name().toStdString();

    QTest::keyClick(&dlg, Qt::Key_I);
    const int from = dlg.progressSlider.position();
    ASSERT_TRUE(WaitUntil([&] { return dlg.progressSlider.position() >= from + 3; }, kTimeoutMs));
    QTest::keyClick(&dlg, Qt::Key_O);
    const int to = dlg.progressSlider.position();
    EXPECT_EQ(dlg.progressSlider.band(), std::make_optional(std::make_pair(from, to)));

    // The default name is taken: the dialog proposes the next free one and the file stays.
    const QString taken = files.path() + QStringLiteral("/videos/Vindrel/AMBA0001_%1-%2.mp4").arg(from).arg(to);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(taken).path()));
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's clip");
    }
    QTest::keyClick(&dlg, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return clip.ExportDialog() && clip.ExportDialog()->isVisible(); }));
    CClipExportDlg& chooser = *clip.ExportDialog();
    const QString wanted = files.path() + QStringLiteral("/videos/Vindrel/AMBA0001_%1-%2-2.mp4").arg(from).arg(to);
    EXPECT_EQ(chooser.PathEdit().text(), wanted);
    EXPECT_FALSE(chooser.AllChannelsButton().isVisible());  // one channel: nothing side by side

    std::optional<ClipExportResult> ended;
    std::vector<int> percents;
    QObject::connect(&clip, &CClipView::ExportFinished, [&](const ClipExportResult& r) { ended = r; });
    QObject::connect(&clip.Job(), &ClipExportJob::Progress, [&](int percent) { percents.push_back(percent); });
    QTest::mouseClick(&chooser.ExportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, kTimeoutMs));
    EXPECT_TRUE(clip.Strip().isVisible());
    EXPECT_FALSE(clip.ExportDialog());
    ASSERT_EQ(ended->status, ClipExportStatus::Done) << ended->message.toStdString();
    EXPECT_EQ(ended->clipPath, wanted);
    EXPECT_TRUE(clip.StatusText().toolTip().contains(wanted));
    EXPECT_TRUE(!percents.empty() && std::is_sorted(percents.begin(), percents.end()) && percents.back() == 100)
        << ::testing::PrintToString(percents);
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone's clip"));

    // The clip plays in the player with its route: the source's elements from its first second
    // (a key frame: the sample tool writes one a second), which are the log's lines from + 1 on.
    const QStringList log = LogLines(LogBeside(movie)).mid(1);
    dlg.OnDropFiles({wanted});
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordingLoaded && dlg.fileNameText.text().endsWith(u"-2"); }, kTimeoutMs));
    EXPECT_TRUE(dlg.progressSlider.band() == std::nullopt);  // a new recording clears the range
    // A clip of n seconds has n - 1 elements, as the source's 20 seconds have 19.
    ASSERT_EQ(dlg.gpsTrack.size(), std::size_t(to - from - 1));
    QStringList calls;
    ASSERT_TRUE(WaitUntil([&] {
        calls = PageCalls(dlg);
        return calls.lastIndexOf(QStringLiteral("showPath()")) > calls.lastIndexOf(QStringLiteral("clearPath()"));
    }));
    const qsizetype route = calls.lastIndexOf(QStringLiteral("clearPath()")) + 1;
    for (int k = 0; k < to - from - 1; ++k) {
        const PageCall c = ParseCall(calls.value(route + k));
        const ExpectedPosition p = PositionFromLogLine(log[from + k]);
        ASSERT_EQ(c.name, QStringLiteral("appendPathNode")) << k;
        EXPECT_NEAR(c.args[0], p.longitude, 1e-6) << k;
        EXPECT_NEAR(c.args[1], p.latitude, 1e-6) << k;
    }
}

TEST(ExportWindow, ClosingTheWindowDuringAnExportLeavesNoFile)
{
    QTemporaryDir files;
    // Large enough that re-encoding it takes a few seconds.
    const QString movie =
        MakeRecording(files.path(), QStringLiteral("AMBA0002.MOV"), 60, true, 100, QStringLiteral("640x360"), 15);
    DialogHarness h({movie});
    const QString videos = files.path() + QStringLiteral("/videos");
    h.services.videosFolder = videos;
    CVindrelDlg& dlg = StartRecorded(h);
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordingLoaded && dlg.progressSlider.position() >= 1; }, kTimeoutMs));
    QTest::keyClick(&dlg, Qt::Key_I);  // to the end: the rest of the minute, re-encoded
    const int start = dlg.progressSlider.position();
    QTest::keyClick(&dlg, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return dlg.clipView->ExportDialog() != nullptr; }));
    dlg.clipView->ExportDialog()->OverlayButton().setChecked(true);
    bool underWay = false;
    QObject::connect(&dlg.clipView->Job(), &ClipExportJob::Progress, [&](int percent) { underWay |= percent >= 1; });
    QTest::mouseClick(&dlg.clipView->ExportDialog()->ExportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return underWay; }, kTimeoutMs));
    // Playback goes on meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return dlg.progressSlider.position() > start || !dlg.clipView->Job().Running(); }));
    ASSERT_TRUE(dlg.clipView->Job().Running()) << "the export ended before the window closed";
    dlg.OnClose();
    h.dlg.reset();
    EXPECT_EQ(
        QDir(videos + QStringLiteral("/Vindrel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}
