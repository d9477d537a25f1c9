// Where the channels of a recording go in the video area. Every expected rectangle is worked out
// by hand from the rules: insets a third of the width, a margin of width / 80, stacked upwards;
// side by side, equal columns with each picture fitted and centred.

#include "ui/ChannelLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const ChannelPicture kWide{1920, 1080};  // 16:9
const ChannelPicture kHd{1280, 720};     // 16:9
const ChannelPicture kFourThree{640, 480};
const ChannelPicture kNoSize{0, 0};  // counts as 16:9
}  // namespace

TEST(ChannelLayout, PlacesEveryChannelForEachViewAndFront)
{
    struct Case {
        const char* what;
        int width, height;
        std::vector<ChannelPicture> pictures;
        std::size_t front;
        ChannelView view;
        std::vector<LayoutRect> expected;
    };
    const std::vector<Case> cases = {
        // 720 / 3 = 240 wide, 135 high; margin 9: x = 720 - 9 - 240, y = 405 - 9 - 135.
        {"two insets", 720, 405, {kWide, kHd}, 0, ChannelView::Insets, {{0, 0, 720, 405}, {471, 261, 240, 135}}},
        {"swapped", 720, 405, {kWide, kHd}, 1, ChannelView::Insets, {{471, 261, 240, 135}, {0, 0, 720, 405}}},
        // The 4:3 inset is 180 high and stands 9 above the first: 261 - 9 - 180 = 72.
        {"three insets, stacked upwards",
         720,
         405,
         {kWide, kHd, kFourThree},
         0,
         ChannelView::Insets,
         {{0, 0, 720, 405}, {471, 261, 240, 135}, {471, 72, 240, 180}}},
        // Two 4:3 insets of 180 need 9 + 189 + 189 = 387 > 300: the room 300 - 27 = 273 for
        // 360 of pictures makes them 240 * 273 / 360 = 182 wide and 136 high.
        {"insets made smaller to fit",
         720,
         300,
         {kWide, kFourThree, kFourThree},
         0,
         ChannelView::Insets,
         {{0, 0, 720, 300}, {529, 155, 182, 136}, {529, 10, 182, 136}}},
        {"a picture without a size as 16:9",
         720,
         405,
         {kWide, kNoSize},
         0,
         ChannelView::Insets,
         {{0, 0, 720, 405}, {471, 261, 240, 135}}},
        // Columns of 360: 16:9 is 360 x 202, (405 - 202) / 2 = 101 down.
        {"side by side",
         720,
         405,
         {kWide, kHd},
         0,
         ChannelView::SideBySide,
         {{0, 101, 360, 202}, {360, 101, 360, 202}}},
        {"side by side, the front channel first",
         720,
         405,
         {kWide, kHd},
         1,
         ChannelView::SideBySide,
         {{360, 101, 360, 202}, {0, 101, 360, 202}}},
        // Columns of 240: 240 x 135 at 135; the 4:3 one 240 x 180 at 112.
        {"three side by side",
         720,
         405,
         {kWide, kHd, kFourThree},
         0,
         ChannelView::SideBySide,
         {{0, 135, 240, 135}, {240, 135, 240, 135}, {480, 112, 240, 180}}},
        // Columns of 600 x 200: a 16:9 picture is as high as the area, 200 * 16 / 9 = 355 wide.
        {"side by side in a low area",
         1200,
         200,
         {kWide, kHd},
         0,
         ChannelView::SideBySide,
         {{122, 0, 355, 200}, {722, 0, 355, 200}}},
        {"main picture only", 720, 405, {kWide, kHd}, 1, ChannelView::MainOnly, {{0, 0, 0, 0}, {0, 0, 720, 405}}},
        {"a front out of range is the first",
         720,
         405,
         {kWide, kHd},
         7,
         ChannelView::MainOnly,
         {{0, 0, 720, 405}, {0, 0, 0, 0}}},
        {"a negative area", -5, -5, {kWide, kHd}, 0, ChannelView::Insets, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LayoutRect> got = PlaceChannels(c.width, c.height, c.pictures, c.front, c.view);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], c.expected[i]) << "channel " << i << ": " << got[i].x << "," << got[i].y << " "
                                             << got[i].width << "x" << got[i].height;
        }
    }
}

TEST(ChannelLayout, AClickFindsTheInsetOverTheMainPicture)
{
    const std::vector<LayoutRect> insets = {{0, 0, 720, 405}, {471, 261, 240, 135}};
    EXPECT_EQ(ChannelAt(insets, 0, 600, 300), 1);
    EXPECT_EQ(ChannelAt(insets, 0, 470, 300), 0);  // just left of the inset
    const std::vector<LayoutRect> swapped = {{471, 261, 240, 135}, {0, 0, 720, 405}};
    EXPECT_EQ(ChannelAt(swapped, 1, 600, 300), 0);
    EXPECT_EQ(ChannelAt(swapped, 1, 100, 100), 1);
    const std::vector<LayoutRect> sideBySide = {{0, 101, 360, 202}, {360, 101, 360, 202}};
    EXPECT_EQ(ChannelAt(sideBySide, 0, 360, 150), 1);
    EXPECT_EQ(ChannelAt(sideBySide, 0, 100, 50), -1);  // the black band above the pictures
}
