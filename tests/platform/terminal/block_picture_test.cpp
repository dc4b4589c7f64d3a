// The 24-bit colour picture drawn with block elements: the shape and the
// two colours each cell takes, and the bytes written for a picture after
// the one before.
#include "platform/terminal/block_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/screen.h"

namespace ripple {
namespace {

// Colours that show a swapped channel or a swapped pair at once.
constexpr DacEntry kRed{63, 0, 0};     // index 1, 255;0;0
constexpr DacEntry kBlue{0, 0, 63};    // index 2, 0;0;255
constexpr DacEntry kBlack{0, 0, 0};    // index 3
constexpr DacEntry kPaper{42, 21, 0};  // index 6, 170;85;0

ScreenState FlatScreen() {
  ScreenState screen;
  screen.mode = kGraphicsMode;
  for (int k = 0; k < 16; ++k)
    screen.palette[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
  screen.dac[1] = kRed;
  screen.dac[2] = kBlue;
  screen.dac[3] = kBlack;
  screen.dac[6] = kPaper;
  screen.surface.fill(6);
  return screen;
}

// The picture above the three caption rows.
constexpr int kRowsAboveCaptions = 432;

// Cells of exactly 8x8 pixels, so that each sample is one pixel.
PictureLayout EightByEight() {
  PictureLayout layout;
  layout.columns = kScreenWidth / 8;
  layout.rows = kRowsAboveCaptions / 8;
  layout.surface_rows = kRowsAboveCaptions;
  return layout;
}

// Paints cell (column, row) of an 8x8 layout: pixel (u, v) of the cell in
// the colour the function gives.
void PaintCell(ScreenState& screen, int column, int row,
               const std::function<std::uint8_t(int u, int v)>& colour) {
  for (int v = 0; v < 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      screen.surface[static_cast<std::size_t>((row * 8 + v) * kScreenWidth + column * 8 + u)] =
          colour(u, v);
    }
  }
}

std::string Rendered(BlockPicture& picture, const ScreenState& screen,
                     const PictureLayout& layout = EightByEight()) {
  std::string out;
  picture.Render(screen, layout, out);
  return out;
}

struct ShapeCase {
  const char* name;
  std::function<std::uint8_t(int u, int v)> colour;
  const char* expected;  // what is written for cell (3, 2) after a flat picture
};

TEST(BlockPicture, EachCellTakesTheShapeAndTheColoursOfItsPixels) {
  const auto red_where = [](std::function<bool(int, int)> in) {
    return [in](int u, int v) { return static_cast<std::uint8_t>(in(u, v) ? 1 : 2); };
  };
  const ShapeCase cases[] = {
      {"lower three eighths", red_where([](int, int v) { return v >= 5; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u2583"},
      {"lower half", red_where([](int, int v) { return v >= 4; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u2584"},
      {"upper eighth, the complement of seven lower eighths",
       red_where([](int, int v) { return v < 1; }),
       "\x1b[3;4H\x1b[38;2;0;0;255;48;2;255;0;0m\u2587"},
      {"left eighth", red_where([](int u, int) { return u < 1; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u258F"},
      {"left five eighths", red_where([](int u, int) { return u < 5; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u258B"},
      {"upper left quadrant", red_where([](int u, int v) { return u < 4 && v < 4; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u2598"},
      {"upper right quadrant", red_where([](int u, int v) { return u >= 4 && v < 4; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u259D"},
      {"lower left quadrant", red_where([](int u, int v) { return u < 4 && v >= 4; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u2596"},
      {"lower right quadrant", red_where([](int u, int v) { return u >= 4 && v >= 4; }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u2597"},
      {"two opposite quadrants", red_where([](int u, int v) { return (u < 4) == (v < 4); }),
       "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;255m\u259A"},
      {"one colour", red_where([](int, int) { return true; }), "\x1b[3;4H\x1b[48;2;255;0;0m "},
      // A checkerboard of single pixels fits no shape better than another:
      // the cell takes the mean, (255 * 32 + 16) / 64 = 128 of each.
      {"a pixel checkerboard", red_where([](int u, int v) { return (u + v) % 2 == 0; }),
       "\x1b[3;4H\x1b[48;2;128;0;128m "},
      // Three eighths red over five of black and blue columns: the lower
      // part's mean is 0;0;128.
      {"a mean in one part",
       [](int u, int v) { return static_cast<std::uint8_t>(v < 3 ? 1 : (u % 2 == 0 ? 2 : 3)); },
       "\x1b[3;4H\x1b[38;2;0;0;128;48;2;255;0;0m\u2585"},
  };
  for (const ShapeCase& c : cases) {
    BlockPicture picture;
    ScreenState screen = FlatScreen();
    Rendered(picture, screen);
    PaintCell(screen, 3, 2, c.colour);
    EXPECT_EQ(Rendered(picture, screen), c.expected) << c.name;
  }
}

// Whether sample (u, v) of a cell, 0..7 across and down, is under the
// symbol of each shape: lower and left eighths, the four quadrants, two
// opposite ones.
bool UnderSymbol(int shape, int u, int v) {
  if (shape >= 1 && shape <= 7) return v >= 8 - shape;
  if (shape >= 8 && shape <= 14) return u < shape - 7;
  const bool left = u < 4, upper = v < 4;
  switch (shape) {
    case 15:
      return left && upper;
    case 16:
      return !left && upper;
    case 17:
      return left && !upper;
    case 18:
      return !left && !upper;
    case 19:
      return left == upper;
    default:
      return false;
  }
}

// Where sample i of `samples` across `pixels` reads: the centre of its
// share, in sixteenths of a pixel from the first pixel's centre.
struct Reading {
  int first, second, weight;
};
Reading ReadingOf(int i, int samples, int pixels) {
  const int at = std::max(0, (2 * i + 1) * pixels * 16 / (2 * samples) - 8);
  const int first = std::min(at / 16, pixels - 1);
  return {first, std::min(first + 1, pixels - 1), at % 16};
}

// Cells that do not fall on whole pixels, each sample between four: every
// cell must take the shape that leaves the least squared error against its
// samples, and the rounded means of its two parts, as worked out here
// sample by sample from the screen.
TEST(BlockPicture, FitsCellsThatFallBetweenPixelsToTheirSamples) {
  struct Case {
    const char* name;
    int columns, rows, surface_rows;
    bool grey;
  };
  const Case cases[] = {
      {"a large pane, grey", 320, 120, 432, true},
      {"odd sizes, grey", 133, 37, 417, true},
      {"odd sizes, colours", 77, 29, 480, false},
  };
  for (const Case& c : cases) {
    ScreenState screen = FlatScreen();
    for (int k = 0; k < 16; ++k) {
      const auto level = static_cast<std::uint8_t>((k * 37 + 5) % 64);
      screen.dac[static_cast<std::size_t>(k)] =
          c.grey ? DacEntry{level, level, level}
                 : DacEntry{level, static_cast<std::uint8_t>(63 - level),
                            static_cast<std::uint8_t>((k * 11) % 64)};
    }
    // Noise over slow bands, so that cells of every kind occur.
    std::uint32_t state = 12345;
    for (std::size_t at = 0; at < screen.surface.size(); ++at) {
      state = state * 1664525u + 1013904223u;
      const int y = static_cast<int>(at) / kScreenWidth;
      screen.surface[at] = static_cast<std::uint8_t>(
          (state >> 28) % 3 == 0 ? state >> 24 & 0x0F : (y / 9 + static_cast<int>(at) / 53) % 16);
    }
    PictureLayout layout;
    layout.columns = c.columns;
    layout.rows = c.rows;
    layout.surface_rows = c.surface_rows;
    BlockPicture picture;
    Rendered(picture, screen, layout);
    const std::array<Rgb8, 16> shown = ShownPalette(screen);
    const auto channel = [&](int x, int y, int k) {
      const Rgb8 colour =
          shown[screen.surface[static_cast<std::size_t>(y * kScreenWidth + x)] & 0x0F];
      return k == 0 ? colour.red : k == 1 ? colour.green : colour.blue;
    };
    int split = 0, wrong = 0;
    for (int row = 0; row < c.rows && wrong < 5; ++row) {
      for (int column = 0; column < c.columns && wrong < 5; ++column) {
        // The 64 samples of the cell, in 256ths of each channel.
        std::int64_t sample[8][8][3];
        for (int v = 0; v < 8; ++v) {
          const Reading y = ReadingOf(row * 8 + v, c.rows * 8, c.surface_rows);
          for (int u = 0; u < 8; ++u) {
            const Reading x = ReadingOf(column * 8 + u, c.columns * 8, kScreenWidth);
            for (int k = 0; k < 3; ++k) {
              const auto across = [&](int line) {
                return (16 - x.weight) * channel(x.first, line, k) +
                       x.weight * channel(x.second, line, k);
              };
              sample[v][u][k] = (16 - y.weight) * across(y.first) + y.weight * across(y.second);
            }
          }
        }
        // Each shape's score: the squared sums of its parts over their
        // counts (the greater, the less the error), as a fraction.
        const auto sums = [&](int shape, bool under, std::int64_t* total) {
          int count = 0;
          total[0] = total[1] = total[2] = 0;
          for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
              if (UnderSymbol(shape, u, v) != under) continue;
              ++count;
              for (int k = 0; k < 3; ++k) total[k] += sample[v][u][k];
            }
          }
          return count;
        };
        const auto squared = [](const std::int64_t* t) {
          return t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
        };
        const auto score = [&](int shape, std::int64_t& numerator, std::int64_t& denominator) {
          std::int64_t in[3], out[3];
          const std::int64_t n_in = sums(shape, true, in), n_out = sums(shape, false, out);
          if (n_in == 0) {
            numerator = squared(out);
            denominator = n_out;
          } else {
            numerator = squared(in) * n_out + squared(out) * n_in;
            denominator = n_in * n_out;
          }
        };
        const BlockPicture::Cell& cell = picture.CellAt(column, row);
        std::int64_t best_numerator, best_denominator;
        score(cell.shape, best_numerator, best_denominator);
        for (int shape = 0; shape < BlockPicture::kShapeCount; ++shape) {
          std::int64_t numerator, denominator;
          score(shape, numerator, denominator);
          if (numerator * best_denominator > best_numerator * denominator) {
            ADD_FAILURE() << c.name << ": cell " << column << "," << row << " took shape "
                          << int{cell.shape} << ", shape " << shape << " fits better";
            ++wrong;
          }
        }
        const auto mean = [](const std::int64_t* total, int count) {
          const std::int64_t whole = std::int64_t{count} * 256;
          const auto of = [&](int k) {
            return static_cast<std::uint8_t>((total[k] + whole / 2) / whole);
          };
          return Rgb8{of(0), of(1), of(2)};
        };
        std::int64_t in[3], out[3];
        const int n_in = sums(cell.shape, true, in), n_out = sums(cell.shape, false, out);
        if (cell.shape != 0) {
          ++split;
          EXPECT_EQ(cell.part, mean(in, n_in)) << c.name << ": cell " << column << "," << row;
        }
        EXPECT_EQ(cell.rest, mean(out, n_out)) << c.name << ": cell " << column << "," << row;
        if (cell.rest != mean(out, n_out)) ++wrong;
      }
    }
    EXPECT_GT(split, c.columns * c.rows / 4) << c.name << ": most cells are split";
  }
}

// A picture after another reuses the cells of bands whose surface rows and
// colours did not change: a pixel changed in any row a band reads, however
// lightly it weighs, or a colour changed, must give the cells a fresh
// picture of the same screen has.
TEST(BlockPicture, AfterAChangeHasTheCellsOfAFreshPicture) {
  PictureLayout layout;
  layout.columns = 41;
  layout.rows = 37;
  layout.surface_rows = 417;
  ScreenState screen = FlatScreen();
  for (int k = 0; k < 16; ++k) {
    screen.dac[static_cast<std::size_t>(k)] =
        DacEntry{static_cast<std::uint8_t>(k * 4), static_cast<std::uint8_t>(63 - k * 3),
                 static_cast<std::uint8_t>(k * 2)};
  }
  for (std::size_t at = 0; at < screen.surface.size(); ++at) {
    screen.surface[at] = static_cast<std::uint8_t>((at * 7 + at / 640 * 3) % 5 + 1);
  }
  const auto same_cells = [&layout](const BlockPicture& a, const BlockPicture& b) {
    for (int row = 0; row < layout.rows; ++row) {
      for (int column = 0; column < layout.columns; ++column) {
        if (!(a.CellAt(column, row) == b.CellAt(column, row))) return false;
      }
    }
    return true;
  };
  struct Change {
    const char* name;
    std::function<void(ScreenState&)> apply;
  };
  const Change changes[] = {
      {"a colour",
       [](ScreenState& s) {
         s.dac[3] = DacEntry{5, 50, 20};
       }},
      {"a row below the picture", [](ScreenState& s) { s.surface[450 * kScreenWidth + 3] = 9; }},
  };
  for (const Change& change : changes) {
    BlockPicture incremental;
    Rendered(incremental, screen, layout);
    ScreenState changed = screen;
    change.apply(changed);
    Rendered(incremental, changed, layout);
    BlockPicture fresh;
    Rendered(fresh, changed, layout);
    EXPECT_TRUE(same_cells(incremental, fresh)) << change.name;
  }
  // A pixel in each surface row the picture reads, one picture after
  // another, so that rows read only by the edge of a band, or by two
  // bands, are among them.
  BlockPicture incremental;
  ScreenState changed = screen;
  Rendered(incremental, changed, layout);
  for (int row = 0; row < layout.surface_rows; ++row) {
    changed.surface[static_cast<std::size_t>(row * kScreenWidth + (row * 37) % kScreenWidth)] += 8;
    Rendered(incremental, changed, layout);
    BlockPicture fresh;
    Rendered(fresh, changed, layout);
    if (!same_cells(incremental, fresh)) {
      ADD_FAILURE() << "a pixel changed in surface row " << row;
      break;
    }
  }
}

TEST(BlockPicture, WritesOnlyTheCellsThatChanged) {
  BlockPicture picture;
  ScreenState screen = FlatScreen();
  const std::string whole = Rendered(picture, screen);
  // Every row: its place, then 80 blanks in the paper colour, set once.
  const std::string row = std::string(80, ' ');
  std::string expected = "\x1b[1;1H\x1b[48;2;170;85;0m" + row;
  for (int r = 2; r <= 54; ++r) expected += "\x1b[" + std::to_string(r) + ";1H" + row;
  EXPECT_EQ(whole, expected);
  EXPECT_EQ(Rendered(picture, screen), "") << "the same screen again";

  // Two changed cells with two unchanged ones between: written over, one
  // place. Far apart: two places.
  PaintCell(screen, 3, 0, [](int, int) { return 1; });
  PaintCell(screen, 6, 0, [](int, int) { return 1; });
  EXPECT_EQ(Rendered(picture, screen),
            "\x1b[1;4H\x1b[48;2;255;0;0m \x1b[48;2;170;85;0m  \x1b[48;2;255;0;0m ");
  PaintCell(screen, 3, 0, [](int, int) { return 6; });
  PaintCell(screen, 70, 0, [](int, int) { return 2; });
  EXPECT_EQ(Rendered(picture, screen),
            "\x1b[1;4H\x1b[48;2;170;85;0m \x1b[1;71H\x1b[48;2;0;0;255m ");
}

TEST(BlockPicture, DrawsEveryCellAfterForgetOrANewLayout) {
  BlockPicture picture;
  const ScreenState screen = FlatScreen();
  const std::string whole = Rendered(picture, screen);
  picture.Forget();
  EXPECT_EQ(Rendered(picture, screen), whole) << "the terminal was cleared";

  PictureLayout moved = EightByEight();
  moved.top = 2;
  moved.left = 5;
  const std::string at_new_place = Rendered(picture, screen, moved);
  EXPECT_EQ(at_new_place.substr(0, 7), "\x1b[3;6H\x1b") << "moved: drawn whole at its place";
  EXPECT_EQ(std::count(at_new_place.begin(), at_new_place.end(), ' '), 80 * 54);
  // A terminal of small cells puts the picture past row and column 999.
  moved.top = 1099;
  moved.left = 1234;
  EXPECT_EQ(Rendered(picture, screen, moved).substr(0, 12), "\x1b[1100;1235H");

  PictureLayout smaller = EightByEight();
  smaller.columns = 40;
  smaller.rows = 27;
  const std::string resized = Rendered(picture, screen, smaller);
  EXPECT_NE(resized.find("\x1b[27;1H"), std::string::npos) << "every row of the new size";
  EXPECT_EQ(resized.find("\x1b[28;1H"), std::string::npos);
  EXPECT_EQ(picture.CellAt(39, 26).rest, (Rgb8{170, 85, 0}));
}

TEST(BlockPicture, TakesTheComplementThatKeepsTheColoursSet) {
  BlockPicture picture;
  ScreenState screen = FlatScreen();
  Rendered(picture, screen);
  // Red under blue, then blue under red: ▀ in the colours already set.
  PaintCell(screen, 0, 0, [](int, int v) { return static_cast<std::uint8_t>(v >= 4 ? 1 : 2); });
  PaintCell(screen, 1, 0, [](int, int v) { return static_cast<std::uint8_t>(v >= 4 ? 2 : 1); });
  EXPECT_EQ(Rendered(picture, screen), "\x1b[1;1H\x1b[38;2;255;0;0;48;2;0;0;255m\u2584\u2580");
}

TEST(BlockPicture, TakesTheNearestOfThe240ColoursInTheirMode) {
  struct Case {
    DacEntry dac;  // shown as
    int index;
  };
  const Case cases[] = {
      {{63, 0, 0}, 196},    // 255;0;0, a corner of the cube
      {{0, 0, 0}, 16},      // black is in the cube, nearer than grey 8
      {{42, 42, 42}, 248},  // 170: grey 168 against the cube's 175
      {{25, 25, 25}, 241},  // 101: grey 98 against the cube's 95
      {{10, 37, 54}, 32},   // 40;150;219: the cube's 0;135;215, far from any grey
  };
  for (const Case& c : cases) {
    BlockPicture picture(BlockPicture::Colours::kIndexed240);
    ScreenState screen = FlatScreen();
    screen.dac[6] = c.dac;
    const std::string out = Rendered(picture, screen);
    EXPECT_EQ(out.substr(0, out.find('m') + 1),
              "\x1b[1;1H\x1b[48;5;" + std::to_string(c.index) + "m")
        << c.index;
    EXPECT_EQ(out.find(";2;"), std::string::npos) << "no 24-bit colour";
  }
  // A split cell sets both colours by index.
  BlockPicture picture(BlockPicture::Colours::kIndexed240);
  ScreenState screen = FlatScreen();
  Rendered(picture, screen);
  PaintCell(screen, 3, 2, [](int, int v) { return static_cast<std::uint8_t>(v >= 4 ? 1 : 2); });
  EXPECT_EQ(Rendered(picture, screen), "\x1b[3;4H\x1b[38;5;196;48;5;21m\u2584");
}

}  // namespace
}  // namespace ripple
