#include "ui/ChannelLayout.h"

#include <algorithm>

namespace {

// Insets are this fraction of the area's width, and this far in from its edges (and apart).
constexpr int kInsetWidthDivisor = 3;
constexpr int kInsetMarginDivisor = 80;

/// Height of a picture of that aspect at `width`; a picture without a size counts as 16:9.
long long HeightFor(const ChannelPicture& picture, long long width)
{
    if (picture.width <= 0 || picture.height <= 0)
        return width * 9 / 16;
    return width * picture.height / picture.width;
}

/// The picture fitted into a cell (the largest box of its aspect), centred there.
LayoutRect FitInto(const ChannelPicture& picture, LayoutRect cell)
{
    long long w = cell.width;
    long long h = HeightFor(picture, w);
    if (h > cell.height) {
        h = cell.height;
        w = picture.width > 0 && picture.height > 0 ? h * picture.width / picture.height : h * 16 / 9;
    }
    return LayoutRect{cell.x + int((cell.width - w) / 2), cell.y + int((cell.height - h) / 2), int(w), int(h)};
}

}  // namespace

ChannelView NextChannelView(ChannelView view)
{
    switch (view) {
    case ChannelView::Insets: return ChannelView::SideBySide;
    case ChannelView::SideBySide: return ChannelView::MainOnly;
    case ChannelView::MainOnly: break;
    }
    return ChannelView::Insets;
}

std::vector<LayoutRect> PlaceChannels(int width, int height, const std::vector<ChannelPicture>& pictures,
                                      std::size_t front, ChannelView view)
{
    width = layout_detail::ClampSize(width);
    height = layout_detail::ClampSize(height);
    std::vector<LayoutRect> places(pictures.size());
    if (pictures.empty())
        return places;
    if (front >= pictures.size())
        front = 0;
    const LayoutRect area{0, 0, width, height};

    if (view == ChannelView::SideBySide) {
        const int n = int(pictures.size());
        std::vector<std::size_t> order{front};
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (i != front)
                order.push_back(i);
        for (int column = 0; column < n; ++column) {
            // Column edges from the area's width, so that the columns cover it without a gap.
            const int left = int(static_cast<long long>(width) * column / n);
            const int right = int(static_cast<long long>(width) * (column + 1) / n);
            places[order[std::size_t(column)]] =
                FitInto(pictures[order[std::size_t(column)]], LayoutRect{left, 0, right - left, height});
        }
        return places;
    }

    places[front] = area;
    if (view == ChannelView::MainOnly)
        return places;

    const int margin = width / kInsetMarginDivisor;
    long long insetWidth = width / kInsetWidthDivisor;
    long long stacked = margin;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (i != front)
            stacked += HeightFor(pictures[i], insetWidth) + margin;
    if (stacked > height && stacked > 0) {
        // Too tall together: every inset smaller by the same factor, the margins kept.
        const long long insets = pictures.size() - 1;
        const long long room = std::max<long long>(0, height - margin * (insets + 1));
        insetWidth = insetWidth * room / std::max<long long>(1, stacked - margin * (insets + 1));
    }
    long long bottom = height - margin;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (i == front)
            continue;
        const long long h = HeightFor(pictures[i], insetWidth);
        places[i] = LayoutRect{int(width - margin - insetWidth), int(bottom - h), int(insetWidth), int(h)};
        bottom -= h + margin;
    }
    return places;
}

int ChannelAt(const std::vector<LayoutRect>& places, std::size_t front, int x, int y)
{
    const auto inside = [x, y](const LayoutRect& r) {
        return r.width > 0 && r.height > 0 && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    };
    for (std::size_t i = 0; i < places.size(); ++i)
        if (i != front && inside(places[i]))
            return int(i);
    return front < places.size() && inside(places[front]) ? int(front) : -1;
}
