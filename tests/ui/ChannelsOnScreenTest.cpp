// A recording of two channels in the player window, read back from the X server: each channel's
// frame counter where its picture should be, the views that C steps through, the swap by a click
// on the inset, and both channels at one frame after a seek.

#include "DialogHarness.h"
#include "FrameCounter.h"

#include "playback/RealEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace {

QImage Screen(CVindrelDlg& dlg) { return dlg.screen()->grabWindow(dlg.winId()).toImage(); }

/// The counter of the picture at `inView` (video view coordinates) on the screen.
FrameCounter CounterAt(CVindrelDlg& dlg, const QImage& screen, const QRect& inView)
{
    return ReadFrameCounter(screen, inView.translated(dlg.videoView->pos()));
}

bool XKey(const char* keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}) == 0;
}

bool XClick(const QPoint& global)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                              QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

}  // namespace

TEST(ChannelsOnScreen, BothPicturesWhereTheViewPutsThemCAndAClickChangeItASeekKeepsThemInStep)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        GTEST_SKIP() << "needs an X server, xdotool and ffmpeg";
    }
    DialogHarness h;
    QProcess tool;
    tool.start(QStringLiteral(VINDREL_SAMPLE_TOOL),
               {QStringLiteral("card"), h.dir.filePath(QStringLiteral("card")), QStringLiteral("--channels"),
                QStringLiteral("F,R"), QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--seconds"),
                QStringLiteral("12"), QStringLiteral("--size"), QStringLiteral("640x360")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString media = h.dir.filePath(QStringLiteral("card/DCIM/100MEDIA/"));
    const QString front = media + QStringLiteral("2026_0314_083000_0001F.MP4");
    const QString rear = media + QStringLiteral("2026_0314_083000_0001R.MP4");

    CVindrelDlg& dlg = h.Start();
    auto* real = dynamic_cast<RealEngine*>(&CurrentEngine());
    ASSERT_NE(real, nullptr);
    if (!real->VideoOutput().NativeWindow()) {
        GTEST_SKIP() << "mpv does not draw into a window here: " << real->VideoOutput().reason;
    }
    RecordingEntry set;
    set.filePath = front;
    set.channels = {RecordingChannel{u'F', front, 0}, RecordingChannel{u'R', rear, 0}};
    dlg.RecordingListModel().Replace({set});
    dlg.RecordingListModel().FillList();
    dlg.OnListDoubleClick(ListSide::Left, 0);
    ASSERT_TRUE(WaitUntil([&] { return dlg.recordingLoaded; }, 15000));
    ASSERT_EQ(dlg.videoView->size(), QSize(720, 405));

    // Worked out by hand for the 720 x 405 view and two 16:9 pictures: the inset a third of the
    // width (240 x 135) 9 pixels (720 / 80) in from the bottom-right corner; side by side two
    // columns of 360, each picture 360 x 202 centred down the view.
    const QRect whole(0, 0, 720, 405), inset(471, 261, 240, 135);
    const QRect left(0, 101, 360, 202), right(360, 101, 360, 202);
    struct Expect {
        const char* what;
        QRect rect;
        int channel;  // 1 front, 2 rear
    };
    const auto check = [&](const char* step, std::initializer_list<Expect> pictures) {
        SCOPED_TRACE(step);
        dlg.Pause();
        QTest::qWait(900);
        const QImage screen = Screen(dlg);
        int frame = -1;
        for (const Expect& e : pictures) {
            const FrameCounter c = CounterAt(dlg, screen, e.rect);
            EXPECT_EQ(c.channel, e.channel) << e.what;
            if (frame >= 0) {
                EXPECT_LE(std::abs(c.frame - frame), 1) << e.what << " frame " << c.frame << " against " << frame;
            }
            frame = c.frame;
        }
        dlg.Play();
        return frame;
    };

    // Keys go where the pointer is (no window manager): it rests on the video.
    const QPoint overVideo = dlg.videoView->mapToGlobal(QPoint(100, 200));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(overVideo.x()),
                                                            QString::number(overVideo.y())}),
              0);
    dlg.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::qWait(1500);
    check("insets", {{"main picture", whole, 1}, {"inset", inset, 2}});
    ASSERT_TRUE(XKey("c"));
    check("side by side", {{"left", left, 1}, {"right", right, 2}});
    ASSERT_TRUE(XKey("c"));
    check("main picture only", {{"main picture", whole, 1}});
    ASSERT_TRUE(XKey("c"));
    check("insets again", {{"main picture", whole, 1}, {"inset", inset, 2}});

    // A click on the inset through the X server (mpv's window is under the pointer) swaps it.
    ASSERT_TRUE(XClick(dlg.videoView->mapToGlobal(inset.center())));
    ASSERT_TRUE(WaitUntil([&] { return dlg.Playback().FrontChannel() == 1; }, 3000));
    check("swapped", {{"main picture", whole, 2}, {"inset", inset, 1}});

    // A seek while playing: a moment later both channels play at one frame (30 a second), and
    // stand at one frame when halted.
    dlg.progressSlider.SetPosition(6);
    dlg.OnProgressPressed(0, 0);
    QTest::qWait(1500);
    int inStep = 0;
    for (int grab = 0; grab < 10; ++grab) {
        const QImage screen = Screen(dlg);
        const FrameCounter main = CounterAt(dlg, screen, whole), other = CounterAt(dlg, screen, inset);
        inStep += main.channel == 2 && other.channel == 1 && std::abs(main.frame - other.frame) <= 1;
        QTest::qWait(100);
    }
    EXPECT_GE(inStep, 8);
    const int frame = check("after the seek", {{"main picture", whole, 2}, {"inset", inset, 1}});
    EXPECT_GE(frame, 7 * 30);
    EXPECT_LT(frame, 11 * 30);

    // The screenshot: the main channel's picture, and the rear one's named with its letter.
    dlg.Pause();
    dlg.OnScreenshot();
    const QDir shots(h.services.folders.videoShotsFolder);
    const QStringList files = shots.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    const int rearIndex = files[0].endsWith(QStringLiteral("-R.bmp")) ? 0 : 1;
    ASSERT_TRUE(files[rearIndex].endsWith(QStringLiteral("-R.bmp"))) << files.join(u' ').toStdString();
    EXPECT_EQ(files[1 - rearIndex].left(files[1 - rearIndex].size() - 4) + QStringLiteral("-R.bmp"), files[rearIndex]);
    const QImage mainShot(shots.filePath(files[1 - rearIndex])), rearShot(shots.filePath(files[rearIndex]));
    EXPECT_EQ(ReadFrameCounter(mainShot, mainShot.rect()).channel, 1);
    EXPECT_EQ(ReadFrameCounter(rearShot, rearShot.rect()).channel, 2);
    EXPECT_LE(
        std::abs(ReadFrameCounter(mainShot, mainShot.rect()).frame - ReadFrameCounter(rearShot, rearShot.rect()).frame),
        1);

    // Maximised to the 1920 x 1080 screen the view is 1434 x 807 (fitted by height); the layout
    // stays: the inset 1434 / 3 = 478 by 268, 1434 / 80 = 17 in from the corner.
    dlg.OnMaximize();
    ASSERT_TRUE(WaitUntil([&] { return dlg.videoView->size() == QSize(1434, 807); }, 3000));
    QTest::qWait(300);
    check("maximised", {{"main picture", QRect(0, 0, 1434, 807), 2}, {"inset", QRect(939, 522, 478, 268), 1}});
}
