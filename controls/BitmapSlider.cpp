/*
 * A skinned slider widget that keeps an integer position and draws a channel, a yellow band, red
 * ticks and a thumb, each placed through the SliderGeometry helpers such as PositionToPixel,
 * PixelToPosition and ClampPosition. SetChannelBitmaps and LoadThumbBitmaps load the pictures and
 * fill geometry_, and the channel and thumb stay hidden until each has succeeded. A left press
 * starts a drag and stores the pointer's offset from the thumb in grabOffset_. Each move that
 * shifts the thumb by a pixel then posts WM_SLIDER_TRACK to the parent, and release and navigation
 * keys post WM_SLIDER_CHANGED. The press itself is sent at once to mainWindow_ when one is set.
 */
#include "controls/BitmapSlider.h"

#include "controls/MemDCVindrel.h"
#include "controls/Skin.h"
#include "window/Messages.h"

#include <QCoreApplication>
#include <QPainter>

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {
constexpr int kThumbBitmap = 206;
constexpr int kPressedThumbBitmap = 208;
constexpr int kChannelHeight = 15;
}  // namespace

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole control, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tabbing does not reach the control; it takes focus from a click, so keyPressEvent sees keys
    // only after that.
    setFocusPolicy(Qt::ClickFocus);
}

// Reports the size stored by SetChannelBitmaps or LoadThumbBitmaps, not the widget's current size.
QSize CBitmapSlider::sizeHint() const { return {geometry_.width, geometry_.height}; }

// All or nothing: if the active picture fails, the normal one is released too, and no flag or size
// changes on failure.
bool CBitmapSlider::SetChannelBitmaps(int width, int normalBitmap, int activeBitmap)
{
    channelBitmap_ = LoadSkinImage(normalBitmap);
    if (channelBitmap_.isNull())
        return false;
    activeChannelBitmap_ = LoadSkinImage(activeBitmap);
    if (activeChannelBitmap_.isNull()) {
        channelBitmap_ = QImage();
        return false;
    }
    hasActiveChannel_ = true;
    geometry_.width = width;
    // The height is fixed at 15 whatever the pictures' height; the channel is drawn from their
    // top-left part.
    geometry_.height = kChannelHeight;
    // A negative width sizes the widget to 0 while geometry_.width keeps the value given.
    resize(std::max(width, 0), kChannelHeight);
    transparentChannel_ = false;
    showChannel_ = true;
    update();
    return true;
}

// Same all-or-nothing rule as SetChannelBitmaps; each picture gets a mask that DrawMasked uses in
// paintEvent.
bool CBitmapSlider::LoadThumbBitmaps()
{
    thumbBitmap_ = LoadSkinImage(kThumbBitmap);
    if (thumbBitmap_.isNull())
        return false;
    MakeMask(thumbMask_, thumbBitmap_);
    pressedThumbBitmap_ = LoadSkinImage(kPressedThumbBitmap);
    if (pressedThumbBitmap_.isNull()) {
        thumbBitmap_ = QImage();
        thumbMask_ = QImage();
        return false;
    }
    MakeMask(pressedThumbMask_, pressedThumbBitmap_);
    hasPressedThumb_ = true;
    geometry_.thumbWidth = thumbBitmap_.width();
    geometry_.thumbHeight = thumbBitmap_.height();
    // Without a channel, the track spans the widget's current size.
    if (!showChannel_) {
        geometry_.width = width();
        geometry_.height = height();
    }
    transparentThumb_ = true;
    showThumb_ = true;
    update();
    return true;
}

// Widens to 64 bits and stores through the clamp; no message is posted for a set from code.
void CBitmapSlider::SetPosition(int value) { StorePosition(value); }

void CBitmapSlider::StorePosition(std::int64_t value)
{
    position_ = ClampPosition(geometry_, value);
    update();
}

// The position is read now, so lParam carries the value at posting time even if it changes before
// delivery; without a parent nothing is posted.
void CBitmapSlider::Post(int message)
{
    if (QWidget* parent = parentWidget())
        QCoreApplication::postEvent(parent,
                                    new WindowMessage(message, static_cast<std::uintptr_t>(controlId_), position_));
}

int CBitmapSlider::TrackCoordinate(const QPointF& point) const
{
    // The fractional coordinate is truncated toward zero.
    return static_cast<int>(geometry_.vertical ? point.y() : point.x());
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt holds the pointer for this control until the button is released.
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    const int pointer = TrackCoordinate(event->position());
    // TrackTo subtracts this offset from every later pointer coordinate, so the value follows the
    // pointer relative to where it grabbed.
    grabOffset_ = GrabOffset(geometry_, pointer, position_);
    // dragging_ must already be true here, or TrackTo returns at once.
    TrackTo(pointer);
    update();
    if (mainWindow_) {
        // sendEvent delivers synchronously, so a stack event is enough; both parameters are 0.
        WindowMessage pressed(isProgressBar_ ? WM_PROGRESS_PRESSED : WM_VOLUME_PRESSED, 0, 0);
        QCoreApplication::sendEvent(mainWindow_, &pressed);
    }
    event->accept();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    TrackTo(TrackCoordinate(event->position()));
    event->accept();
}

void CBitmapSlider::TrackTo(int pointer)
{
    // Moves outside a drag, or after the control is disabled, change nothing.
    if (!dragging_ || !isEnabled())
        return;
    // The subtraction is done in 64 bits so a far pointer cannot overflow; with pointer 50 and
    // offset 3 the track pixel is 47 before clamping.
    const int x = ClampTrackCoordinate(geometry_, std::int64_t{pointer} - grabOffset_);
    // Pixels are compared, not values, so a move within the same pixel posts nothing.
    if (x == PositionToPixel(geometry_, position_))
        return;
    position_ = ClampPosition(geometry_, PixelToPosition(geometry_, x));
    update();
    // Posted even when several pixels map to the same value.
    Post(WM_SLIDER_TRACK);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    update();
    // Posted on every left release, even when the pointer never moved.
    Post(WM_SLIDER_CHANGED);
    event->accept();
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    SliderKey key;
    switch (event->key()) {
    case Qt::Key_PageUp: key = SliderKey::PageUp; break;
    case Qt::Key_PageDown: key = SliderKey::PageDown; break;
    case Qt::Key_End: key = SliderKey::End; break;
    case Qt::Key_Home: key = SliderKey::Home; break;
    case Qt::Key_Left: key = SliderKey::Left; break;
    case Qt::Key_Up: key = SliderKey::Up; break;
    case Qt::Key_Right: key = SliderKey::Right; break;
    case Qt::Key_Down: key = SliderKey::Down; break;
    // Other keys go to the base class, which passes them on to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    // KeyTarget derives the target from the key and pageStep_ (20 by default); StorePosition
    // clamps it. WM_SLIDER_CHANGED follows even if the value did not change.
    StorePosition(KeyTarget(geometry_, key, position_, pageStep_));
    Post(WM_SLIDER_CHANGED);
    event->accept();
}

void CBitmapSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // hasFocus_ decides whether paintEvent draws the focus rectangle.
    hasFocus_ = true;
    update();
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hasFocus_ = false;
    update();
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    const QRect clientRect = rect();
    CMemDCVindrel dc(this, clientRect, transparentChannel_, palette().color(backgroundRole()));
    // The surface starts fresh at every paint, so a focus rectangle of an earlier paint is gone.
    if (focusRectShown_ && (transparentChannel_ || !showChannel_))
        focusRectShown_ = false;

    // p is the thumb centre's pixel along the track; the channel, thumb and split all use it.
    const int p = PositionToPixel(geometry_, position_);
    const int w = geometry_.width;
    const int h = geometry_.height;
    if (showChannel_) {
        if (hasActiveChannel_ && isEnabled()) {
            // Normal picture from the thumb centre on, active picture before it.
            if (geometry_.vertical) {
                // Source and target rectangles match, so each picture stays aligned with the
                // control and only the part on its side of p shows.
                dc.drawImage(QPoint(0, p), channelBitmap_, QRect(0, p, w, h - p));
                dc.drawImage(QPoint(0, 0), activeChannelBitmap_, QRect(0, 0, w, p));
            } else {
                dc.drawImage(QPoint(p, 0), channelBitmap_, QRect(p, 0, w - p, h));
                dc.drawImage(QPoint(0, 0), activeChannelBitmap_, QRect(0, 0, p, h));
            }
        } else {
            // A disabled control, or one without an active picture, shows the whole normal
            // picture.
            dc.drawImage(QPoint(0, 0), channelBitmap_, QRect(0, 0, w, h));
        }
    }

    // Drawing order sets what covers what: channel, band, ticks, thumb, then the focus rectangle
    // on top.
    PaintBand(dc);
    PaintMarks(dc);

    if (showThumb_ && isEnabled()) {
        // The pressed picture shows only while dragging.
        const bool pressed = hasPressedThumb_ && dragging_;
        const QImage& image = pressed ? pressedThumbBitmap_ : thumbBitmap_;
        const QImage& mask = pressed ? pressedThumbMask_ : thumbMask_;
        const int tw = geometry_.thumbWidth;
        const int th = geometry_.thumbHeight;
        // The thumb is centred on p along the track and set by the margin across it; a thumb 13
        // high starts 6 pixels above p.
        const QPoint at = geometry_.vertical ? QPoint(geometry_.marginLeft, p - th / 2)
                                             : QPoint(p - tw / 2, geometry_.marginTop);
        if (transparentThumb_)
            DrawMasked(dc, at.x(), at.y(), tw, th, image, 0, 0, mask);
        else
            dc.drawImage(at, image);
    }

    if (drawFocusRect_ && hasFocus_ && isEnabled()) {
        // The rectangle is drawn by XOR over the finished picture.
        DrawFocusRectXor(dc, clientRect);
        focusRectShown_ = true;
    }
}

void CBitmapSlider::SetMarks(std::vector<std::pair<int, int>> marks)
{
    marks_ = std::move(marks);
    update();
}

void CBitmapSlider::PaintMarks(QPainter& dc) const
{
    if (marks_.empty() || geometry_.vertical)
        return;
    // A tick is at least 2 pixels wide and covers the middle of the channel's height.
    const int h = std::max(geometry_.height, 1);
    // For a height of 15, ticks are 7 high starting at y 4.
    const int tickHeight = std::max(3, h / 2);
    const int top = (h - tickHeight) / 2;
    for (const auto& [first, last] : marks_) {
        // Spans for which SpanToPixels gives nothing are skipped; each tick starts one pixel
        // before its first pixel.
        if (const std::optional<PixelSpan> span = SpanToPixels(geometry_, first, last))
            dc.fillRect(QRect(span->first - 1, top, std::max(2, span->last - span->first + 2), tickHeight),
                        QColor::fromRgb(kSkinRed));
    }
}

void CBitmapSlider::SetBand(std::optional<std::pair<int, int>> band)
{
    band_ = band;
    update();
}

void CBitmapSlider::PaintBand(QPainter& dc) const
{
    // Like the ticks, the band is drawn only on a horizontal slider.
    if (!band_ || geometry_.vertical)
        return;
    const std::optional<PixelSpan> span = SpanToPixels(geometry_, band_->first, band_->second);
    if (!span)
        return;
    // The skin's yellow, half transparent over the channel, with a full-height edge at
    // each end so a range of a second still shows; the red ticks stay visible on it.
    const int h = std::max(geometry_.height, 1);
    const QColor yellow = QColor::fromRgb(kSkinYellow);
    QColor inside = yellow;
    inside.setAlpha(160);
    // For a height of 15 the translucent body runs from y 2 and is 11 high, so the channel shows
    // at top and bottom.
    dc.fillRect(QRect(span->first, 2, span->last - span->first + 1, std::max(1, h - 4)), inside);
    dc.fillRect(QRect(span->first - 1, 0, 2, h), yellow);
    dc.fillRect(QRect(span->last, 0, 2, h), yellow);
}
