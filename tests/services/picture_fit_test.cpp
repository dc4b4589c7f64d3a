/*
 * Checks where the 640x480 picture lands in a window of a given size, and which whole scale suits
 * a given screen, against tables of expected results.
 */
#include "services/picture_fit.h"

#include <gtest/gtest.h>

namespace ripple {
namespace {

TEST(FitPicture, TakesTheLargestWholeScaleCentredOnTheBorder) {
  // For 1920x1080 the scale is the smaller of 1920 / 640 = 3 and 1080 / 480 = 2, so the borders
  // are 320 and 60. An odd remainder rounds down: 639 / 2 gives 319.
  const std::pair<std::pair<int, int>, PictureRect> cases[] = {
      {{640, 480}, {0, 0, 640, 480}},        {{1280, 960}, {0, 0, 1280, 960}},
      {{1279, 960}, {319, 240, 640, 480}},   // one pixel short of scale 2
      {{1920, 1080}, {320, 60, 1280, 960}},  // wide: bars left and right
      {{800, 1200}, {80, 360, 640, 480}},    // tall: bars above and below
      {{2560, 1600}, {320, 80, 1920, 1440}}, {{3840, 2160}, {640, 120, 2560, 1920}},
  };
  for (const auto& [size, rect] : cases) {
    EXPECT_EQ(FitPicture(size.first, size.second), rect) << size.first << "x" << size.second;
  }
}

TEST(FitPicture, ShrinksWithoutCroppingBelowTheNaturalSize) {
  EXPECT_EQ(FitPicture(320, 240), (PictureRect{0, 0, 320, 240}));
  // Height sets the size here: 240 / 480 halves the picture, leaving 80 columns to split.
  EXPECT_EQ(FitPicture(400, 240), (PictureRect{40, 0, 320, 240}));
  EXPECT_EQ(FitPicture(320, 400), (PictureRect{0, 80, 320, 240}));
}

TEST(LargestFittingScale, LeavesRoomForTheTitleBar) {
  EXPECT_EQ(LargestFittingScale(1920, 1080), 2);
  EXPECT_EQ(LargestFittingScale(1280, 1024), 2);
  EXPECT_EQ(LargestFittingScale(1280, 990), 1);  // 960 + a title bar does not fit
  EXPECT_EQ(LargestFittingScale(3840, 2160), 4);
  EXPECT_EQ(LargestFittingScale(1024, 768), 1);
  EXPECT_EQ(LargestFittingScale(800, 500), 1);
  // Too small for even one 640x480 picture, yet the result is 1, not 0.
  EXPECT_EQ(LargestFittingScale(320, 200), 1);
}

}  // namespace
}  // namespace ripple
