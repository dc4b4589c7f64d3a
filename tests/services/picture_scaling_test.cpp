#include "services/picture_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "services/screen.h"

namespace ripple {
namespace {

// The taps worked out the slow way, in doubles: the centre of each screen
// pixel among the repeated pixels, its two neighbours and how far along.
ScaleTap SlowTap(int picture_px, int screen_px, int enlargement, int x) {
  const double repeated = double(picture_px) * enlargement;
  const double at = std::max((x + 0.5) * repeated / screen_px - 0.5, 0.0);
  const double below = std::floor(at);
  const auto clamp = [&](double v) { return int(std::min(v, repeated - 1)) / enlargement; };
  ScaleTap tap{std::uint16_t(clamp(below)), std::uint16_t(clamp(below + 1)),
               std::uint16_t(std::lround((at - below) * 256))};
  if (tap.weight == 256) tap = {tap.second, tap.second, 0};
  if (tap.first == tap.second || tap.weight == 0) tap = {tap.first, tap.first, 0};
  return tap;
}

TEST(SharpScaleTaps, AgreeWithTheSlowWayAtWholeAndBetweenWholeScales) {
  // {picture side, screen side}: whole scales, a laptop's and a 4K
  // screen's fullscreen heights and widths, a pixel past a whole scale,
  // and smaller than the picture.
  const std::pair<int, int> sides[] = {{640, 640},  {640, 1280}, {480, 1440}, {480, 768},
                                       {640, 1024}, {480, 2160}, {640, 2880}, {640, 641},
                                       {480, 1081}, {640, 320},  {480, 300}};
  for (const auto& [picture, screen] : sides) {
    const int enlargement = std::max((screen + picture - 1) / picture, 1);
    const auto taps = SharpScaleTaps(picture, screen, enlargement);
    ASSERT_EQ(taps.size(), std::size_t(screen));
    for (int x = 0; x < screen; ++x) {
      const ScaleTap slow = SlowTap(picture, screen, enlargement, x);
      const ScaleTap& tap = taps[std::size_t(x)];
      ASSERT_EQ(tap.first, slow.first) << picture << " to " << screen << ", pixel " << x;
      ASSERT_EQ(tap.second, slow.second) << picture << " to " << screen << ", pixel " << x;
      // The slow way rounds a binary fraction; exact halves may go either way.
      ASSERT_NEAR(tap.weight, slow.weight, 1) << picture << " to " << screen << ", pixel " << x;
    }
  }
}

TEST(SharpScaleTaps, EnlargedPicturesBlendOnlyWherePixelsMeet) {
  for (const int screen : {640, 1024, 1280, 1440, 2160, 2880, 3000}) {
    const int enlargement = (screen + 479) / 480;
    const auto taps = SharpScaleTaps(480, screen, enlargement);
    std::vector<int> pure(480, 0);
    for (std::size_t x = 0; x < taps.size(); ++x) {
      if (taps[x].weight == 0) {
        ++pure[taps[x].first];
        continue;
      }
      // Between two neighbours, and one screen pixel where two meet.
      EXPECT_EQ(taps[x].second, taps[x].first + 1) << screen << ", pixel " << x;
      if (x > 0 && taps[x - 1].weight != 0) {
        EXPECT_NE(taps[x - 1].first, taps[x].first) << screen << ", pixel " << x;
      }
    }
    // Every picture pixel shows unblended at least its whole scale less one.
    for (int row = 0; row < 480; ++row) {
      EXPECT_GE(pure[std::size_t(row)], std::max(screen / 480 - 1, 0))
          << screen << ", picture pixel " << row;
    }
    if (screen % 480 == 0) {
      for (std::size_t x = 0; x < taps.size(); ++x) {
        EXPECT_EQ(taps[x], (ScaleTap{std::uint16_t(x / std::size_t(screen / 480)),
                                     std::uint16_t(x / std::size_t(screen / 480)), 0}));
      }
    }
  }
}

TEST(ChangedArea, HoldsEveryChangedPixelAndNoMore) {
  struct Case {
    std::vector<std::pair<int, int>> changed;
    PictureArea area;
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 0}}, {0, 0, 1, 1}},
      {{{639, 479}}, {639, 479, 640, 480}},
      {{{5, 10}, {600, 3}}, {5, 3, 601, 11}},
      {{{320, 0}, {320, 479}}, {320, 0, 321, 480}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> before(kScreenWidth * kScreenHeight, 7);
    std::vector<std::uint8_t> after = before;
    for (const auto& [x, y] : c.changed) after[std::size_t(y * kScreenWidth + x)] = 9;
    EXPECT_EQ(ChangedArea(before.data(), after.data()), c.area) << c.changed.size();
  }
}

// A drawable with a frame of pixels nothing may write.
struct Drawable {
  static constexpr std::uint32_t kUntouched = 0x5A5A5A5Au;
  int width;
  int height;
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), kUntouched);
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

std::vector<std::uint8_t> Stripes() {
  std::vector<std::uint8_t> indices(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The high bits are not part of the colour.
      indices[std::size_t(y * kScreenWidth + x)] = std::uint8_t(((x / 3 + y / 5) % 16) | 0x30);
    }
  }
  return indices;
}

// Four different bytes in each colour, so that a channel mixed up with
// another or a carry between them shows.
constexpr std::array<std::uint32_t, 16> kColours = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0x0155FFFF, 0xFFFF5555, 0x80FF55FF, 0xFFFFFF55, 0x7FFFFFFF};

TEST(ScaledPicture, WholeScaleRepeatsEachPixelAndLeavesTheRestAlone) {
  const auto indices = Stripes();
  // At its own size, twice and three times, off the drawable's corner.
  const PictureRect places[] = {{3, 2, 640, 480}, {60, 20, 1280, 960}, {1, 5, 1920, 1440}};
  for (const PictureRect& place : places) {
    const int scale = place.width / kScreenWidth;
    Drawable drawable{place.x + place.width + 7, place.y + place.height + 4};
    ScaledPicture picture;
    picture.Place(place);
    const PictureRect drawn = picture.Draw(indices.data(), kColours, kWholePicture,
                                           drawable.pixels.data(), drawable.width);
    EXPECT_EQ(drawn, place);
    for (int y = 0; y < drawable.height; ++y) {
      for (int x = 0; x < drawable.width; ++x) {
        const bool inside =
            x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
        const std::uint32_t want =
            inside ? kColours[indices[std::size_t((y - place.y) / scale * kScreenWidth +
                                                  (x - place.x) / scale)] &
                              15]
                   : Drawable::kUntouched;
        ASSERT_EQ(drawable.At(x, y), want) << "scale " << scale << ", " << x << "," << y;
      }
    }
  }
}

TEST(ScaledPicture, BlendsEachByteOnItsOwn) {
  // Columns alternate between two colours; 1.6 times their width, so some
  // screen columns fall where they meet.
  std::vector<std::uint8_t> indices(kScreenWidth * kScreenHeight);
  for (std::size_t k = 0; k < indices.size(); ++k) indices[k] = (k % kScreenWidth) % 2 ? 13 : 6;
  Drawable drawable{1024, 768};
  ScaledPicture picture;
  picture.Place(PictureRect{0, 0, 1024, 768});
  picture.Draw(indices.data(), kColours, kWholePicture, drawable.pixels.data(), 1024);
  const auto taps = SharpScaleTaps(kScreenWidth, 1024, 2);
  int blended = 0;
  for (int x = 0; x < 1024; ++x) {
    const ScaleTap& tap = taps[std::size_t(x)];
    std::uint32_t want = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t p = kColours[tap.first % 2 ? 13 : 6] >> shift & 0xFF;
      const std::uint32_t q = kColours[tap.second % 2 ? 13 : 6] >> shift & 0xFF;
      want |= ((p * (256u - tap.weight) + q * tap.weight + 128) >> 8) << shift;
    }
    blended += tap.weight != 0;
    // Every row alike: row 767 uses the same taps across.
    EXPECT_EQ(drawable.At(x, 0), want) << x;
    EXPECT_EQ(drawable.At(x, 767), want) << x;
  }
  EXPECT_GT(blended, 100);
}

TEST(ScaledPicture, DrawingWhatChangedGivesWhatDrawingAllGives) {
  // Fullscreen places: a laptop's, 2.25 times on a wide screen, and 4.5
  // times on a 4K screen; a few columns of the picture change, as while
  // an image is drawn, and then a pixel in a corner.
  const PictureRect places[] = {{171, 0, 1024, 768}, {240, 0, 1440, 1080}, {480, 0, 2880, 2160}};
  for (const PictureRect& place : places) {
    const int width = place.width + 2 * place.x + 1;
    const int height = place.height + 3;
    ScaledPicture picture;
    picture.Place(place);
    auto indices = Stripes();
    Drawable step_by_step{width, height};
    picture.Draw(indices.data(), kColours, kWholePicture, step_by_step.pixels.data(), width);
    for (const PictureArea change : {PictureArea{101, 0, 104, 446}, PictureArea{639, 479, 640, 480},
                                     PictureArea{0, 200, 1, 201}}) {
      auto before = indices;
      for (int y = change.top; y < change.bottom; ++y) {
        for (int x = change.left; x < change.right; ++x) {
          indices[std::size_t(y * kScreenWidth + x)] ^= 0x0B;
        }
      }
      const PictureArea changed = ChangedArea(before.data(), indices.data());
      ASSERT_EQ(changed, change);
      const PictureRect drawn =
          picture.Draw(indices.data(), kColours, changed, step_by_step.pixels.data(), width);
      EXPECT_LT(drawn.width, place.width / 10);
      Drawable at_once{width, height};
      picture.Draw(indices.data(), kColours, kWholePicture, at_once.pixels.data(), width);
      ASSERT_EQ(step_by_step.pixels, at_once.pixels)
          << place.width << "x" << place.height << ", columns " << change.left << " to "
          << change.right;
    }
  }
}

}  // namespace
}  // namespace ripple
