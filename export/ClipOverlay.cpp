#include "ClipOverlay.h"

#include "controls/NeedleTable.h"
#include "controls/Skin.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace {

// The window's pictures and geometry, at scale 1.
constexpr int kDialBitmap = 132;
constexpr int kDialWidth = 189;
constexpr int kDialHeight = 117;
constexpr int kPanelWidth = 376;   // the dial, a gap, the column of texts; even for 4:2:0 pictures
constexpr int kPanelHeight = 118;  // the dial's height, made even
constexpr int kMargin = 8;
constexpr int kTextLeft = kDialWidth + 8;
constexpr int kRowHeight = 26;
constexpr int kSpeedRow = 1;

// The window's readout font: the platform's default face at 13 pixels (10 points at 96 dpi).
QFont ReadoutFontAt(int scale, int pixels = 13, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels * scale);
    font.setBold(bold);
    return font;
}

// The meter as the window paints it: the dial, then the needle's pixels for the value.
QImage MeterPicture(int value)
{
    QImage meter(kDialWidth, kDialHeight, QImage::Format_RGB32);
    meter.fill(Qt::black);
    QPainter p(&meter);
    const QImage dial = LoadSkinImage(kDialBitmap);
    if (!dial.isNull())
        p.drawImage(QPoint(0, 0), dial);
    const int v = std::clamp(value, 0, kNeedleEntryCount - 1);
    for (const NeedlePixel& pixel : NeedlePixels(v)) {
        p.setPen(pixel.colour);
        p.drawPoint(pixel.x, pixel.y);
    }
    return meter;
}

}  // namespace

QString ClipCoordinateLabel(QChar letter, const QString& number, QChar negativeLetter)
{
    QString text;
    if (!letter.isNull())
        text += letter;
    text += QLatin1Char(':');
    if (letter == negativeLetter && number.startsWith(QLatin1Char('-')))
        text += QStringView(number).mid(1);
    else
        text += number;
    return text;
}

ClipOverlay::ClipOverlay(QSize picture) : scale_(std::max(1, picture.height() / 540))
{
    const int w = kPanelWidth * scale_;
    const int h = kPanelHeight * scale_;
    const int margin = kMargin * scale_;
    panel_ = QRect(margin, picture.height() - margin - h, w, h);
    // A picture too small for the panel gets it in its top-left corner, clipped.
    if (panel_.top() < 0)
        panel_.moveTop(0);
    panel_.moveTop(panel_.top() & ~1);
}

QRect ClipOverlay::SpeedRect() const
{
    return QRect(panel_.left() + kTextLeft * scale_, panel_.top() + (4 + kSpeedRow * kRowHeight) * scale_,
                 (kPanelWidth - kTextLeft - 4) * scale_, kRowHeight * scale_);
}

QImage ClipOverlay::Render(const ClipReadout& readout) const
{
    QImage panel(panel_.size(), QImage::Format_ARGB32_Premultiplied);
    panel.fill(QColor(0, 0, 0, 160));  // black, the window's background, over the picture
    QPainter p(&panel);
    // The skin's pictures are pixel art: enlarged without smoothing, as they would look on a
    // screen of larger pixels.
    p.drawImage(QRect(0, 0, kDialWidth * scale_, kDialHeight * scale_), MeterPicture(readout.meterValue));

    p.setPen(Qt::white);
    const QRect speed = SpeedRect().translated(-panel_.topLeft());
    const auto row = [&](int i) {
        return QRect(speed.left(), (4 + i * kRowHeight) * scale_, speed.width(), kRowHeight * scale_);
    };
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setFont(ReadoutFontAt(scale_));
    p.drawText(row(0), flags, readout.dateTime.isEmpty() ? QStringLiteral("----/--/-- --:--:--") : readout.dateTime);
    p.setFont(ReadoutFontAt(scale_, 20, true));
    const QString number = readout.hasGps ? QString::number(readout.meterValue) : QStringLiteral("--");
    p.drawText(speed, flags, number + QLatin1Char(' ') + readout.unit);
    p.setFont(ReadoutFontAt(scale_));
    p.drawText(row(2), flags, readout.hasGps ? readout.latitude : QStringLiteral(":"));
    p.drawText(row(3), flags, readout.hasGps ? readout.longitude : QStringLiteral(":"));
    return panel;
}

void ClipOverlay::Paint(QPainter& painter, const ClipReadout& readout)
{
    if (cached_.isNull() || !(readout == cachedReadout_)) {
        cached_ = Render(readout);
        cachedReadout_ = readout;
    }
    painter.drawImage(panel_.topLeft(), cached_);
}

void ClipOverlay::Paint(QImage& picture, const ClipReadout& readout)
{
    QPainter painter(&picture);
    Paint(painter, readout);
}
