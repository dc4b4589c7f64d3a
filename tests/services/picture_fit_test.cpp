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

// Fullscreen and --scale=fit: the height of a wide screen or the width of a
// tall one, centred, whole scale or not.
TEST(FillPicture, FillsTheTighterSideCentred) {
  const std::pair<std::pair<int, int>, PictureRect> cases[] = {
      {{640, 480}, {0, 0, 640, 480}},
      {{1366, 768}, {171, 0, 1024, 768}},    // a laptop: the full height
      {{1920, 1080}, {240, 0, 1440, 1080}},  // 2.25 times
      {{1280, 1024}, {0, 32, 1280, 960}},    // 5:4: the full width
      {{800, 1200}, {0, 300, 800, 600}},     // tall
      {{1001, 750}, {0, 0, 1000, 750}},      // 4:3 but for a pixel
      {{1365, 1000}, {16, 0, 1333, 1000}},   // 1333.33 pixels wide: the nearest
      {{1000, 751}, {0, 0, 1000, 750}},      // 750 high: the width is the tighter side
      {{320, 240}, {0, 0, 320, 240}},        // smaller than the picture
      {{0, 0}, {0, 0, 1, 1}},                // a window not yet shown
  };
  for (const auto& [size, rect] : cases) {
    EXPECT_EQ(FillPicture(size.first, size.second), rect) << size.first << "x" << size.second;
  }
}

TEST(SharpEnlargement, IsTheNextWholeScaleAtOrAboveThePicturesOwn) {
  const std::pair<PictureRect, int> cases[] = {
      {{0, 0, 640, 480}, 1},   {{0, 0, 320, 240}, 1},  {{171, 0, 1024, 768}, 2},
      {{0, 0, 1280, 960}, 2},  {{0, 0, 1281, 961}, 3}, {{240, 0, 1440, 1080}, 3},
      {{0, 0, 2880, 2160}, 5}, {{0, 0, 641, 480}, 2},
  };
  for (const auto& [rect, scale] : cases) {
    EXPECT_EQ(SharpEnlargement(rect), scale) << rect.width << "x" << rect.height;
  }
}

TEST(LargestFittingWindow, FillsTheDesktopButForTheTitleBar) {
  EXPECT_EQ(LargestFittingWindow(1366, 768), (PictureRect{0, 0, 960, 720}));
  EXPECT_EQ(LargestFittingWindow(1920, 1080), (PictureRect{0, 0, 1376, 1032}));
  EXPECT_EQ(LargestFittingWindow(800, 500), (PictureRect{0, 0, 640, 480}));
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
