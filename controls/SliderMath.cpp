/*
 * Implements the slider's position and pixel arithmetic on a SliderGeometry, keeping no state of
 * its own, so the widget passes the same geometry on every call. AlongTrack picks the horizontal
 * or vertical measures, so each function works on a single axis. TrackLength feeds PositionToPixel
 * and PixelToPosition, and GrabOffset and SpanToPixels build on PositionToPixel. Conversions go
 * through double or 64-bit integers and come back through TruncToInt or SaturateInt, so extreme
 * ranges and sizes saturate instead of overflowing int.
 */
#include "controls/SliderMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The four measures along the track, taken either from the width fields or from the height fields.
struct Axis {
    int length;
    int thumb;
    int marginLow;
    int marginHigh;
};

// Every along-track measure is read through this, so the horizontal and vertical cases share one
// code path.
Axis AlongTrack(const SliderGeometry& g)
{
    if (g.vertical)
        return {g.height, g.thumbHeight, g.marginTop, g.marginBottom};
    return {g.width, g.thumbWidth, g.marginLeft, g.marginRight};
}

// Truncates toward zero into an int, saturating instead of overflowing.
int TruncToInt(double v)
{
    // NaN cannot be ordered by clamp, so it maps to 0; infinities and huge values are clamped to
    // the int range before truncation, because converting an out-of-range double to int is
    // undefined.
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(v, lo, hi)));
}

int SaturateInt(std::int64_t v)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int HalfThumb(const SliderGeometry& g) { return AlongTrack(g).thumb / 2; }

int TrackLength(const SliderGeometry& g)
{
    const Axis a = AlongTrack(g);
    // Subtracted in 64 bits so large margins cannot overflow; the result is negative when margins
    // and thumb exceed the length, which both conversions treat as no track. Example: width 200,
    // margins 5 and 5, thumb 15 give 175.
    return SaturateInt(std::int64_t{a.length} - a.marginLow - a.marginHigh - a.thumb);
}

int PositionToPixel(const SliderGeometry& g, int position)
{
    const Axis a = AlongTrack(g);
    const int half = a.thumb / 2;
    const int length = TrackLength(g);
    const double span = double(g.rangeMax) - double(g.rangeMin);
    int offset = 0;
    if (span != 0.0 && length > 0) {
        // Divide first, then multiply, as the slider always has; an out-of-range position is held
        // on the track.
        const double fraction = std::clamp((double(position) - double(g.rangeMin)) / span, 0.0, 1.0);
        // Example: range 0 to 100, track 175, position 50 gives fraction 0.5 and offset 87; with
        // margin 5 and half thumb 7 the centre is at 99.
        offset = TruncToInt(fraction * length);
    }
    return SaturateInt(std::int64_t{a.marginLow} + offset + half);
}

int PixelToPosition(const SliderGeometry& g, int x)
{
    const Axis a = AlongTrack(g);
    const int half = a.thumb / 2;
    const int length = TrackLength(g);
    const double span = double(g.rangeMax) - double(g.rangeMin);
    if (span == 0.0 || length <= 0)
        return g.rangeMin;
    // In the example above, x 99 gives (99 - 7 - 5) / 175 * 100 = 49.7, truncated to 49, so a
    // round trip through both conversions can come back one lower.
    return TruncToInt((double(x) - half - a.marginLow) / length * span + g.rangeMin);
}

int ClampPosition(const SliderGeometry& g, std::int64_t value)
{
    if (value > g.rangeMax)
        value = g.rangeMax;
    if (value < g.rangeMin)
        value = g.rangeMin;
    // After both clamps the value lies at an end of the range or between them, so narrowing to int
    // loses nothing.
    return static_cast<int>(value);
}

int GrabOffset(const SliderGeometry& g, int pressX, int position)
{
    // The difference is taken in 64 bits because PositionToPixel may saturate near the int limits.
    const std::int64_t d = std::int64_t{pressX} - PositionToPixel(g, position);
    return (d >= -HalfThumb(g) && d <= HalfThumb(g)) ? static_cast<int>(d) : 0;
}

int ClampTrackCoordinate(const SliderGeometry& g, std::int64_t x)
{
    const Axis a = AlongTrack(g);
    const int half = a.thumb / 2;
    // Both bounds are 64-bit, so a pointer far outside the widget cannot overflow; when the track
    // is shorter than the thumb, high is below low and the result is high.
    const std::int64_t low = std::int64_t{a.marginLow} + half;
    const std::int64_t high = std::int64_t{a.length} - a.marginHigh - half;
    if (x < low)
        x = low;
    if (x > high)
        x = high;
    return SaturateInt(x);
}

std::int64_t KeyTarget(const SliderGeometry& g, SliderKey key, int position, int pageStep)
{
    switch (key) {
    // The paging and arrow targets are computed in 64 bits and may leave the range or the int
    // range; ClampPosition brings them back.
    case SliderKey::PageUp: return std::int64_t{position} - pageStep;
    case SliderKey::PageDown: return std::int64_t{position} + pageStep;
    case SliderKey::End: return g.rangeMax;
    case SliderKey::Home: return g.rangeMin;
    case SliderKey::Left:
    case SliderKey::Up: return std::int64_t{position} - 1;
    case SliderKey::Right:
    case SliderKey::Down: return std::int64_t{position} + 1;
    }
    // Reached only for a value outside the enumerators; the position is returned unchanged.
    return position;
}

std::optional<PixelSpan> SpanToPixels(const SliderGeometry& g, int first, int last)
{
    // Example: range 0 to 100 and span 90 to 120 give the pixels of 90 and 100; span 110 to 120
    // gives nothing.
    if (g.rangeMax <= g.rangeMin || first > last || last < g.rangeMin || first > g.rangeMax)
        return std::nullopt;
    return PixelSpan{PositionToPixel(g, std::max(first, g.rangeMin)), PositionToPixel(g, std::min(last, g.rangeMax))};
}
