// Clip export from the window, end to end: I and O on a playing recording, the band on the
// progress slider, the export dialog with its default name (a taken one replaced by a free one),
// the export in the background with its result in the title strip.

#include "PlayingHarness.h"

#include "ui/ClipView.h"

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
    ASSERT_TRUE(dlg.clipView);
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
    const int thumb = PositionToPixel(g, dlg.progressSlider.position());
    const QColor tick = slider.pixelColor(PositionToPixel(g, brakeFirst), 7);
    EXPECT_TRUE(tick.red() > 200 && tick.green() < 80 && tick.blue() < 80) << tick.name().toStdString();
    for (const int second : {1, 17}) {
        const int x = PositionToPixel(g, second);
        if (std::abs(x - thumb) <= 8)
            continue;
        const QColor band = slider.pixelColor(x, 7);
        EXPECT_TRUE(band.red() > band.blue() + 40 && band.green() > band.blue() + 40)
            << second << " " << band.name().toStdString();
    }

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
    QObject::connect(&clip, &CClipView::ExportFinished, [&](const ClipExportResult& r) { ended = r; });
    QTest::mouseClick(&chooser.ExportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, kTimeoutMs));
    const ClipExportResult result = *ended;
    EXPECT_TRUE(clip.Strip().isVisible());
    EXPECT_FALSE(clip.ExportDialog());
    // Until the writer is there, the export refuses and says so in the title strip.
    EXPECT_EQ(result.status, ClipExportStatus::Unplayable);
    EXPECT_TRUE(clip.StatusText().text().contains(result.message)) << clip.StatusText().text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(wanted));
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone's clip"));
    // Playback went on.
    const int after = dlg.progressSlider.position();
    EXPECT_TRUE(WaitUntil([&] { return dlg.progressSlider.position() > after; }, kTimeoutMs));
}
