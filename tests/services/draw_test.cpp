/*
 * Draws points, boxes and lines into a ScreenState and compares the result with the exact pixels
 * expected. Coordinates go through one rounding rule first, which is tested by itself; the shapes
 * are then checked for clipping, for the order of their ends and for the error they raise outside
 * the graphics mode. The fixture holds the one screen a test draws on, and its scan of the surface
 * turns the drawing into a set of points. Painting also clears the characters of the text cells it
 * touches, so the last tests look at the cell text instead.
 */
#include "services/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "error_of.h"
#include "services/runtime_error.h"
#include "services/screen.h"

namespace ripple::testing {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Must differ from 0, the value the tests clear the surface with, or the scan would take the
// background for ink.
constexpr std::int16_t kInk = 9;

// GoogleTest builds a new fixture for each test, so a screen never carries over between tests.
// Within one test it does: a test that draws several cases clears the surface between them.
class Draw : public ::testing::Test {
 protected:
  Draw() { screen->mode = kGraphicsMode; }

  // Every pixel holding the ink, found by scanning the whole screen.
  PixelSet Inked() const {
    PixelSet found;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The surface is stored row by row, so pixel (2, 1) is at 1 * kScreenWidth + 2.
        if (screen->surface[static_cast<std::size_t>(y * kScreenWidth + x)] == kInk) {
          found.insert({x, y});
        }
      }
    }
    return found;
  }

  // On the heap because the surface lies inside the object, with 307200 pixels.
  std::unique_ptr<ScreenState> screen = std::make_unique<ScreenState>();
};

TEST(ToPixelCoordinate, RoundsHalfToEvenThroughThirtyTwoBits) {
  struct Case {
    float value;
    std::int16_t expected;
  };
  // The value is rounded to 32 bits and only the low 16 are kept, read as signed. So 32768 becomes
  // -32768 and 65537 becomes 1, while 2.0e9 is 0x77359400, whose low half 0x9400 reads as -27648.
  const Case cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {-0.5f, 0},
      {-1.5f, -2},
      {258.5f, 258},
      {259.5f, 260},
      {249.72f, 250},
      {268.28f, 268},
      {639.49f, 639},
      {32767.0f, 32767},
      {32768.0f, -32768},
      {65536.0f, 0},
      {65537.0f, 1},
      {-32769.0f, 32767},
      {2.0e9f, -27648},
      {-2147483648.0f, 0},
      // Between 2^22 and 2^23 the singles step by halves: ties to even there too.
      {4194304.5f, 0},
      {4194305.5f, 2},
      {-4194305.5f, -2},
      {8388607.5f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPixelCoordinate(c.value), c.expected) << c.value;
}

TEST(ToPixelCoordinate, NaNAndValuesBeyondThirtyTwoBitsAreAnInvalidOperation) {
  // The two finite neighbours of the range are the closest singles outside it: 2147483648 is one
  // above the largest 32-bit integer, and -2147483904 is the next single below -2147483648, which
  // the test above still accepts.
  for (const float value : {NAN, INFINITY, -INFINITY, 2147483648.0f, -2147483904.0f, 1e30f}) {
    try {
      ToPixelCoordinate(value);
      ADD_FAILURE() << value;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kOverflow) << value;
    }
  }
}

TEST_F(Draw, FillBoxCoversBothCornersInEitherOrder) {
  // Both corners belong to the box: columns 0 to 300 are 301, rows 430 to 479 are 50.
  FillBox(*screen, 0, 430, 300, 479, kInk);
  const PixelSet box = Inked();
  EXPECT_EQ(box.size(), 301u * 50u);
  EXPECT_TRUE(box.count({300, 479}) && box.count({0, 430}));
  EXPECT_FALSE(box.count({301, 479}) || box.count({300, 429}));
  // Without this the first box would still be there and hide whatever the second call left out.
  screen->surface.fill(0);
  FillBox(*screen, 300, 479, 0, 430, kInk);
  EXPECT_EQ(Inked(), box);
}

TEST_F(Draw, FillBoxIsClippedToTheScreen) {
  FillBox(*screen, 0, 0, 639, 479, kInk);
  EXPECT_EQ(Inked().size(), 307200u);
  screen->surface.fill(0);
  // Clipping leaves columns 0 to 2 and all 480 rows.
  FillBox(*screen, -32768, -5, 2, 32767, kInk);
  EXPECT_EQ(Inked().size(), 3u * 480u);
  screen->surface.fill(0);
  // Boxes wholly to the right of the screen or above it must vanish, not be squeezed onto the edge
  // column or row.
  FillBox(*screen, 640, 0, 700, 10, kInk);
  FillBox(*screen, 0, -10, 10, -1, kInk);
  EXPECT_TRUE(Inked().empty());
}

TEST_F(Draw, SetPixelRoundsAndClips) {
  struct Case {
    float x, y;
    bool drawn;
    int px, py;
  };
  // Rounding comes before clipping: 479.49 gives row 479 and is drawn, 479.5 ties to the even 480
  // and is not, and -0.5 becomes 0 and is. An x of 65543 wraps to 7.
  const Case cases[] = {
      {639.0f, 200.0f, true, 639, 200}, {640.0f, 0.0f, false, 0, 0},
      {-1.0f, 0.0f, false, 0, 0},       {2.5f, 3.5f, true, 2, 4},
      {0.0f, 479.49f, true, 0, 479},    {0.0f, 479.5f, false, 0, 0},
      {-0.5f, -0.5f, true, 0, 0},       {65536.0f + 7, 9.0f, true, 7, 9},
  };
  for (const Case& c : cases) {
    screen->surface.fill(0);
    SetPixel(*screen, c.x, c.y, kInk);
    const PixelSet expected = c.drawn ? PixelSet{{c.px, c.py}} : PixelSet{};
    EXPECT_EQ(Inked(), expected) << c.x << "," << c.y;
  }
}

TEST_F(Draw, LinesLightThePixelsOfTheQuarterPixelRule) {
  struct Case {
    float x1, y1, x2, y2;
    PixelSet expected;
  };
  // Counted from the left end, the line moves to the next row or column once a quarter of the step
  // is covered. From (0,0) to (5,2) the heights 0.4, 0.8, 1.2, 1.6 and 2 give rows 1, 1, 1, 2 and
  // 2. From (10,100) to (11,92) the column is 10.125 at row 99 and 10.25 at row 98, where it turns
  // to 11. The ends are rounded first, so 257.5 to 260.5 covers rows 258 to 260.
  const std::vector<Case> cases = {
      {-1, 250, 0, 250, {{0, 250}}},
      {-1, 200, 1, 201, {{0, 201}, {1, 201}}},
      {-1, 200, 1, 199, {{0, 199}, {1, 199}}},
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 5, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {10,
       100,
       11,
       92,
       {{10, 100}, {10, 99}, {11, 98}, {11, 97}, {11, 96}, {11, 95}, {11, 94}, {11, 93}, {11, 92}}},
      {11,
       92,
       10,
       100,
       {{10, 100}, {10, 99}, {11, 98}, {11, 97}, {11, 96}, {11, 95}, {11, 94}, {11, 93}, {11, 92}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {639, 258.21f, 639, 259.79f, {{639, 258}, {639, 259}, {639, 260}}},
      {639, 257.5f, 639, 260.5f, {{639, 258}, {639, 259}, {639, 260}}},
      {639, 258.6f, 639, 259.4f, {{639, 259}}},
      {5, 7, 5, 7, {{5, 7}}},
      {3, 9, 0, 9, {{0, 9}, {1, 9}, {2, 9}, {3, 9}}},
      {-5, -5, -1, 100, {}},
      {700, 10, 640, 400, {}},
  };
  for (const Case& c : cases) {
    screen->surface.fill(0);
    DrawLine(*screen, c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(Inked(), c.expected)
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
  }
}

TEST_F(Draw, CurveStepPutsAQuarterOfItsRowsInTheFirstColumn) {
  // A segment from (x - 1, a) to (x, b): ceil(n / 4) pixels in column x - 1.
  for (int n = 0; n <= 58; ++n) {
    screen->surface.fill(0);
    DrawLine(*screen, 99, 201, 100, static_cast<float>(201 + n), kInk);
    const PixelSet pixels = Inked();
    int first_column = 0;
    for (const auto& [x, y] : pixels) first_column += x == 99;
    // (n + 3) / 4 is n / 4 rounded up in integers: n = 58 gives 15 of the 59 pixels. With n = 0
    // the line is flat and has one pixel in each column.
    EXPECT_EQ(first_column, n == 0 ? 1 : (n + 3) / 4) << n;
    EXPECT_EQ(pixels.size(), n == 0 ? 2u : static_cast<std::size_t>(n + 1)) << n;
    EXPECT_TRUE(pixels.count({99, 201}) && pixels.count({100, 201 + n})) << n;
  }
}

// The narrow lines' own path, against the general one: down one column
// and one column across, each way, flat, steep and one row, with ends on
// every edge, cell boundaries crossed, and lines that leave the screen or
// are wider, which it hands on. Pixels and the cells' characters alike.
TEST_F(Draw, NarrowLinesAreTheLinesBetweenTheirEnds) {
  const std::int16_t ends[][4] = {
      {100, 240, 100, 298}, {100, 298, 100, 240}, {0, 0, 0, 479},      {639, 479, 639, 0},
      {5, 31, 5, 32},       {5, 32, 5, 32},       {99, 201, 100, 259}, {100, 259, 99, 201},
      {99, 259, 100, 201},  {100, 201, 99, 259},  {99, 201, 100, 202}, {99, 201, 100, 205},
      {99, 201, 100, 201},  {0, 479, 1, 0},       {638, 0, 639, 479},  {-1, 240, 0, 250},
      {639, 240, 640, 230}, {10, -3, 10, 20},     {10, 470, 11, 490},  {10, 100, 12, 140},
      {30, 50, 20, 50},     {-5, -5, -5, 8}};
  for (const auto& e : ends) {
    auto general = std::make_unique<ScreenState>();
    general->mode = kGraphicsMode;
    // A painted cell's character becomes 0, so filling both screens with 'x' shows up a cell that
    // only one of the two paths clears.
    general->cell_text.fill('x');
    screen->surface.fill(0);
    screen->cell_text.fill('x');
    DrawLineBetween(*general, e[0], e[1], e[2], e[3], kInk);
    DrawNarrowLineBetween(*screen, e[0], e[1], e[2], e[3], kInk);
    // Whole surfaces are compared, so a stray pixel far from the line counts as well.
    EXPECT_TRUE(screen->surface == general->surface)
        << "(" << e[0] << "," << e[1] << ")-(" << e[2] << "," << e[3] << ")";
    EXPECT_TRUE(screen->cell_text == general->cell_text)
        << "(" << e[0] << "," << e[1] << ")-(" << e[2] << "," << e[3] << ")";
  }
  // The narrow path has to refuse the text mode just as the other primitives do.
  screen->mode = kTextMode;
  EXPECT_EQ(ErrorOf([&] { DrawNarrowLineBetween(*screen, 1, 1, 1, 2, kInk); }),
            ErrorCode::kIllegalFunctionCall);
}

TEST_F(Draw, LinesInsideTheScreenDoNotDependOnTheOrderOfTheirEnds) {
  // Flat, steep, corner to corner and exactly diagonal, with all ends on the screen.
  const float ends[][4] = {{3, 4, 50, 17}, {100, 5, 90, 300}, {0, 479, 639, 0}, {20, 20, 27, 13}};
  for (const auto& e : ends) {
    screen->surface.fill(0);
    DrawLine(*screen, e[0], e[1], e[2], e[3], kInk);
    const PixelSet forward = Inked();
    screen->surface.fill(0);
    DrawLine(*screen, e[2], e[3], e[0], e[1], kInk);
    EXPECT_EQ(Inked(), forward);
  }
}

TEST_F(Draw, FarOffScreenLinesAreClippedWithoutOverflow) {
  // The ends are 65535 apart each way, more than 16 bits hold signed, and the product of two such
  // distances is beyond 32 bits.
  DrawLine(*screen, -32768, -32768, 32767, 32767, kInk);
  const PixelSet pixels = Inked();
  EXPECT_FALSE(pixels.empty());
  for (const auto& [x, y] : pixels) EXPECT_NEAR(x, y, 1);
  screen->surface.fill(0);
  DrawLine(*screen, -32768, 240, 32767, 240, kInk);
  // A flat line across the whole range keeps exactly one pixel for each column of the screen.
  EXPECT_EQ(Inked().size(), 640u);
}

TEST_F(Draw, PrimitivesNeedTheGraphicsMode) {
  screen->mode = kTextMode;
  EXPECT_EQ(ErrorOf([&] { SetPixel(*screen, 1, 1, kInk); }), ErrorCode::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { DrawLine(*screen, 1, 1, 2, 2, kInk); }), ErrorCode::kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { FillBox(*screen, 1, 1, 2, 2, kInk); }), ErrorCode::kIllegalFunctionCall);
  // The mode is checked before anything is painted, so a refused call leaves the surface as it
  // was.
  EXPECT_TRUE(Inked().empty());
}

TEST_F(Draw, PaintingOverACellForgetsItsCharacter) {
  screen->cell_text.fill('x');
  SetPixel(*screen, 17, 33, kInk);  // cell row 3, column 3
  FillBox(*screen, 0, 464, 7, 470, kInk);
  // Cells are 8 pixels wide and 16 high and counted from 0 here: pixel (17, 33) falls in column 2
  // and row 2.
  EXPECT_EQ(screen->cell_text[2 * kTextColumns + 2], 0);
  // The box covers only rows 464 to 470 of a cell that reaches down to 479; touching part of a
  // cell is enough to clear it.
  EXPECT_EQ(screen->cell_text[29 * kTextColumns + 0], 0);
  EXPECT_EQ(screen->cell_text[29 * kTextColumns + 1], 'x');
  EXPECT_EQ(screen->cell_text[2 * kTextColumns + 3], 'x');
}

// Rows 40 to 70 cross cell rows 2, 3 and 4 of cell column 5, drawn down or
// up, and rows 47 and 48 the last of cell row 2 and the first of row 3.
TEST_F(Draw, AnUprightLineForgetsTheCharactersOfEveryCellItCrossesAndNoOther) {
  const float ends[][4] = {{40, 40, 40, 70}, {40, 70, 40, 40}, {40, 47, 40, 48}, {40, 32, 40, 32}};
  for (const auto& e : ends) {
    screen->cell_text.fill('x');
    DrawLine(*screen, e[0], e[1], e[2], e[3], kInk);
    // Goes through every cell of the screen, so a neighbour cleared by mistake fails as surely as
    // a crossed cell that kept its character.
    for (int row = 0; row < kTextRows; ++row) {
      for (int column = 0; column < kTextColumns; ++column) {
        // The smaller end gives the top, since the second line is drawn upwards: 40 / 16 = 2 and
        // 70 / 16 = 4, so rows 2 to 4 are crossed either way.
        const int top = static_cast<int>(std::min(e[1], e[3])) / kCellHeight;
        const int bottom = static_cast<int>(std::max(e[1], e[3])) / kCellHeight;
        const bool crossed = column == 5 && row >= top && row <= bottom;
        EXPECT_EQ(screen->cell_text[static_cast<std::size_t>(row * kTextColumns + column)],
                  crossed ? 0 : 'x')
            << "cell " << row << "," << column << " after (" << e[0] << "," << e[1] << ")-(" << e[2]
            << "," << e[3] << ")";
      }
    }
  }
}

}  // namespace
}  // namespace ripple::testing
