#pragma once
// Where the channels of a recording go in the video area: the main picture, the other channels
// as insets in its bottom-right corner, side by side, or the main picture alone. Pure arithmetic
// without any window system, like Layout.h; rectangles are relative to the video area.

#include "ui/Layout.h"

#include <cstddef>
#include <vector>

/// How the channels of a recording share the video area; `C` steps through them in this order.
enum class ChannelView {
    Insets,      ///< the main picture fills the area, the others are insets in its corner
    SideBySide,  ///< every channel gets an equal column of the area
    MainOnly,    ///< the main picture alone
};

ChannelView NextChannelView(ChannelView view);

/// A channel's picture size: only its aspect ratio counts.
struct ChannelPicture {
    int width = 0;
    int height = 0;
};

/// The place of every channel (in the order of `pictures`) in a video area of width x height.
/// `front` is the channel shown as the main picture (out of range: the first). An empty rectangle
/// is a channel not shown.
/// - The main picture fills the area (in Insets and MainOnly), as a single recording's does.
/// - Insets are a third of the area's width, in their own aspect ratio, in the bottom-right
///   corner a margin in from the edges, stacked upwards in channel order; insets that would not
///   fit the area's height are made smaller together.
/// - Side by side, the front channel comes first, then the others in channel order; each is
///   fitted into its column in its own aspect ratio and centred there.
std::vector<LayoutRect> PlaceChannels(int width, int height, const std::vector<ChannelPicture>& pictures,
                                      std::size_t front, ChannelView view);

/// The channel whose picture is at x, y (the topmost: insets lie over the main picture), or -1.
int ChannelAt(const std::vector<LayoutRect>& places, std::size_t front, int x, int y);
