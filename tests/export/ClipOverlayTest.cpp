// An overlay export end to end: the clip's length, its first picture, and the speed drawn where
// the layout puts it, compared with the same panel painted on the recording's own picture.

#include "export/ClipExport.h"
#include "export/ClipOverlay.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// One picture of movie at `seconds`, decoded by the ffmpeg tool.
QImage PictureAt(const QString& movie, double seconds, const QString& png)
{
    if (!RunTool(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i", movie, "-frames:v", "1", "-y", png}))
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Pixels inside r where a colour channel differs by more than the encoder's loss: a glyph or a
// needle pixel that is not where the other picture has it.
int StrongDifferences(const QImage& a, const QImage& b, const QRect& r)
{
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q))}) > 80
                         ? 1
                         : 0;
        }
    }
    return count;
}

// Mean absolute difference of the colour channels inside r.
double MeanDifference(const QImage& a, const QImage& b, const QRect& r)
{
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * r.width() * r.height());
}

TEST(ClipOverlayExport, LengthStartAndSpeedWhereTheLayoutPutsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath("AMBA0021.MOV");
    // The sample drive holds 50 km/h from second 20 to 40: its record says 92.6 (50 x 1.852),
    // which the player rounds to 93 and shows as trunc(93 / 1.852) = 50.
    ASSERT_TRUE(RunTool(QStringLiteral(VINDREL_SAMPLE_TOOL),
                        {"movie", source, "--seconds", "30", "--size", "640x360", "--fps", "10"}));

    ClipExportRequest request;
    request.source = source;
    request.from = 21.5;
    request.to = 27;
    request.out = dir.filePath("clip.mp4");
    request.overlay = true;
    const std::atomic_bool cancel{false};
    const ClipExportResult result = ExportClip(request, cancel);
    ASSERT_EQ(result.status, ClipExportStatus::Done) << result.message.toStdString();

    QByteArray duration;
    ASSERT_TRUE(RunTool(QStringLiteral("ffprobe"),
                        {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=duration", "-of", "csv=p=0",
                         result.clipPath},
                        &duration));
    EXPECT_NEAR(duration.trimmed().toDouble(), 5.5, 0.1 + 1e-6);  // within one frame at 10 per second

    ClipOverlay overlay(QSize(640, 360));
    const QRect panel = overlay.PanelRect();
    const QRect dial(panel.topLeft(), QSize(189, 117) * overlay.Scale());
    // The panel painted on the recording's own picture for the speed the clip shows must match
    // the clip far better than the same panel for another speed.
    const double clipSeconds[] = {0.02, 3.02};
    for (const double at : clipSeconds) {
        SCOPED_TRACE(testing::Message() << "clip second " << at);
        const QImage clip = PictureAt(result.clipPath, at, dir.filePath("clip.png"));
        const QImage recorded = PictureAt(source, request.from + at, dir.filePath("source.png"));
        ASSERT_FALSE(clip.isNull());
        ASSERT_EQ(clip.size(), recorded.size());
        // Outside the panel the clip is the recording's picture of the same moment.
        EXPECT_LT(MeanDifference(clip, recorded, QRect(0, 0, 640, panel.top())), 4.0);
        const auto differenceFor = [&](int speed, const QRect& area) {
            QImage painted = recorded;
            ClipReadout readout;
            readout.hasGps = true;
            readout.meterValue = speed;
            readout.unit = QStringLiteral("km/h");
            overlay.Paint(painted, readout);
            return StrongDifferences(clip, painted, area);
        };
        for (const QRect& area : {overlay.SpeedRect(), dial}) {
            const int right = differenceFor(50, area);
            EXPECT_LT(right, area.width() * area.height() / 100);
            EXPECT_LT(4 * right + 20, differenceFor(20, area));
            EXPECT_LT(4 * right + 20, differenceFor(90, area));
        }
    }
}

TEST(ClipOverlayExport, ChannelsSideBySideInStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(RunTool(QStringLiteral(VINDREL_SAMPLE_TOOL),
                        {"card", dir.path(), "--channels", "F,R", "--naming", "underscore", "--count", "1", "--seconds",
                         "6", "--size", "320x180", "--fps", "10"}));
    const QString folder = dir.filePath("DCIM/100MEDIA/");
    ClipExportRequest request;
    request.source = folder + "2026_0314_083000_0001F.MP4";
    request.otherChannels = {folder + "2026_0314_083000_0001R.MP4"};
    request.from = 1.5;
    request.to = 4;
    request.out = dir.filePath("both.mp4");
    request.overlay = true;
    const std::atomic_bool cancel{false};
    const ClipExportResult result = ExportClip(request, cancel);
    ASSERT_EQ(result.status, ClipExportStatus::Done) << result.message.toStdString();

    // Each column shows its own channel's picture of the same moment (the frame counters in the
    // top band differ from one frame to the next), the main one on the left.
    const QImage both = PictureAt(result.clipPath, 1.52, dir.filePath("both.png"));
    ASSERT_EQ(both.size(), QSize(640, 180));
    const QRect top(0, 0, 320, ClipOverlay(both.size()).PanelRect().top());
    const QImage front = PictureAt(request.source, 3.02, dir.filePath("front.png"));
    const QImage rear = PictureAt(request.otherChannels[0], 3.02, dir.filePath("rear.png"));
    const QImage rearLater = PictureAt(request.otherChannels[0], 3.32, dir.filePath("later.png"));
    EXPECT_LT(MeanDifference(both.copy(top), front.copy(top), top), 4.0);
    EXPECT_LT(MeanDifference(both.copy(top.translated(320, 0)), rear.copy(top), top), 4.0);
    EXPECT_GT(MeanDifference(both.copy(top.translated(320, 0)), rearLater.copy(top), top), 4.0);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
