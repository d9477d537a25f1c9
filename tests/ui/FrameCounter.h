#pragma once
// Reads back the frame counter that tools/make-sample-recording draws into every picture of a
// channel card: sixteen cells across the top sixth of the picture, cell 0 white, cells 1-2 the
// channel (1 front, 2 rear, 3 interior), cells 3-14 the frame number in Gray code, cell 15 black.

#include <QImage>
#include <QRect>

struct FrameCounter {
    int channel = 0;  ///< 0: no counter there
    int frame = -1;
};

inline FrameCounter ReadFrameCounter(const QImage& image, const QRect& picture)
{
    constexpr int kCells = 16;
    if (picture.width() < kCells || picture.height() < 12)
        return {};
    const auto white = [&](int cell) {
        // The mean of a small square in the middle of the cell, clear of its edges.
        const int cx = picture.x() + picture.width() * (2 * cell + 1) / (2 * kCells);
        const int cy = picture.y() + picture.height() / 12;
        int sum = 0, n = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (image.valid(x, y)) {
                    sum += qGray(image.pixel(x, y));
                    ++n;
                }
        return n > 0 && sum / n >= 128;
    };
    if (!white(0) || white(kCells - 1))
        return {};
    FrameCounter counter;
    counter.channel = (white(1) ? 2 : 0) + (white(2) ? 1 : 0);
    int gray = 0;
    for (int cell = 3; cell < kCells - 1; ++cell)
        gray = gray * 2 + (white(cell) ? 1 : 0);
    counter.frame = 0;
    for (; gray; gray >>= 1)
        counter.frame ^= gray;
    return counter;
}
