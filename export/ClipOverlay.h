#pragma once
// The readouts drawn into a clip: the date and time of the second, the speed on the window's
// needle meter with its number and unit, and the coordinates, in the window's fonts and colours
// (white on black). One panel in the bottom-left corner of the picture, at a scale that follows
// the picture's height (1 up to 719 lines, 2 from 1080). Painted with QPainter onto any image, so
// the exporter and a test paint exactly the same pixels.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

/// What the panel shows for one second.
struct ClipReadout {
    QString dateTime;  ///< "2026-03-14 08:30:15"; empty when the second has no time
    bool hasGps = false;
    int meterValue = 0;  ///< the speed in the meter's unit (the needle and the number)
    QString unit;        ///< "km/h" or "m/h"
    QString latitude;    ///< "N:22.584828", as the window's label
    QString longitude;   ///< "E:113.921957"

    friend bool operator==(const ClipReadout&, const ClipReadout&) = default;
};

class ClipOverlay {
public:
    explicit ClipOverlay(QSize picture);

    /// Where the panel lies in the picture.
    QRect PanelRect() const { return panel_; }
    /// Where the speed's number lies in the picture.
    QRect SpeedRect() const;
    int Scale() const { return scale_; }

    /// Draws the panel for readout at PanelRect(); painter's origin is the picture's top left.
    /// The panel of the last readout is kept, so a second's frames paint the same picture.
    void Paint(QPainter& painter, const ClipReadout& readout);
    /// The same on a whole picture.
    void Paint(QImage& picture, const ClipReadout& readout);

private:
    QImage Render(const ClipReadout& readout) const;

    int scale_ = 1;
    QRect panel_;
    ClipReadout cachedReadout_;
    QImage cached_;
};

/// The window's coordinate label: the hemisphere letter, ':' and the number; a minus sign that
/// the letter already says is left out.
QString ClipCoordinateLabel(QChar letter, const QString& number, QChar negativeLetter);
