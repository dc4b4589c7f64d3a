// Where the picture goes in a terminal of a given size, and when the
// captions are drawn as text beside it.
#include "platform/terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ripple {
namespace {

// Checks the layout worked out from a picture mode and a terminal size, and the mode chosen from a
// terminal's abilities. Both are plain functions of their arguments, so no terminal is opened. The
// first test runs a table of terminals against rules that hold for any good fit, such as staying
// inside and keeping the shape, instead of fixed positions. The later ones pin down exact numbers
// at the limits.
struct Case {
  const char* what;
  PictureMode mode;
  TerminalSize size;
  bool caption_text;
};

// The shape of the shown picture in pixels of the terminal, against the
// shape of the part of the surface it shows.
double ShownAspect(const PictureLayout& layout) {
  // The cast comes before the division, which would otherwise drop the fraction.
  return static_cast<double>(layout.columns * layout.cell_width_px) /
         (layout.rows * layout.cell_height_px);
}

TEST(LayOutPicture, FitsTheTerminalKeepingTheAspectAndCentres) {
  const Case cases[] = {
      {"blocks, 80x24, cells unknown", PictureMode::kBlocksTrueColour, {80, 24, 0, 0}, true},
      {"blocks, 100x40", PictureMode::kBlocks256, {100, 40, 0, 0}, true},
      {"blocks, 300x100, 8x16 cells", PictureMode::kBlocksTrueColour, {300, 100, 2400, 1600}, true},
      {"blocks, a narrow tall terminal", PictureMode::kBlocks256, {40, 60, 0, 0}, true},
      {"sixel, room for every pixel", PictureMode::kSixel, {160, 50, 1280, 1000}, false},
      {"kitty, room for every pixel", PictureMode::kKitty, {100, 40, 1000, 800}, false},
      {"sixel, too small for the glyphs", PictureMode::kSixel, {80, 24, 640, 384}, true},
      {"iterm2, size in pixels unknown", PictureMode::kIterm2, {80, 24, 0, 0}, true},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = LayOutPicture(c.mode, c.size);
    EXPECT_EQ(layout.caption_text, c.caption_text) << c.what;
    const int caption_rows = layout.caption_text ? 3 : 0;
    // With captions as text the picture leaves out the surface's bottom three text rows of 16
    // lines: 480 - 48 = 432.
    EXPECT_EQ(layout.surface_rows, layout.caption_text ? 432 : 480) << c.what;
    // Inside the terminal, and one side touching its edge (or the row
    // kept free under an image).
    EXPECT_GE(layout.left, 0) << c.what;
    EXPECT_GE(layout.top, 0) << c.what;
    EXPECT_LE(layout.left + layout.columns, c.size.columns) << c.what;
    EXPECT_LE(layout.top + layout.rows + caption_rows, c.size.rows) << c.what;
    // A picture with its captions inside the image keeps one row free below it, which must not
    // count as unused space.
    const int free_rows = c.size.rows - layout.rows - caption_rows - (layout.caption_text ? 0 : 1);
    const int free_columns = c.size.columns - layout.columns;
    // One side has to limit the size. For 80x24 with cells 1:2, the 21 rows above the captions
    // allow about 21 x 2 x 640 / 432 = 62 columns, so the rows are used up and some 18 columns
    // stay free.
    EXPECT_TRUE(free_columns <= 1 || free_rows <= 1)
        << c.what << ": " << free_columns << " columns and " << free_rows << " rows left over";
    // Centred, to the cell.
    EXPECT_LE(std::abs(free_columns - 2 * layout.left), 1) << c.what;
    // The surface's shape within half a cell each way.
    const double wanted = 640.0 / layout.surface_rows;
    // Rounding to whole cells shifts each side by up to half a cell. At 62 by 21 cells that is 0.5
    // / 62 + 0.5 / 21, about 0.032, and the check allows twice as much.
    const double slack = 0.5 / layout.columns + 0.5 / layout.rows;
    EXPECT_NEAR(ShownAspect(layout) / wanted, 1.0, 2 * slack) << c.what;
  }
}

TEST(LayOutPicture, GuessesCellsTwiceAsTallAsWideWhenTheTerminalDoesNotTell) {
  const PictureLayout layout = LayOutPicture(PictureMode::kBlocksTrueColour, {80, 24, 0, 0});
  EXPECT_EQ(layout.cell_height_px, 2 * layout.cell_width_px);
  // 720 / 80 = 9 and 432 / 24 = 18, so here the cell comes from the reported pixels and not from
  // the guess.
  const PictureLayout told = LayOutPicture(PictureMode::kBlocksTrueColour, {80, 24, 720, 432});
  EXPECT_EQ(told.cell_width_px, 9);
  EXPECT_EQ(told.cell_height_px, 18);
}

TEST(LayOutPicture, KeepsAtLeastOneCellInATinyTerminal) {
  for (const TerminalSize size :
       {TerminalSize{1, 1, 0, 0}, TerminalSize{3, 2, 0, 0}, TerminalSize{10, 4, 0, 0}}) {
    // The three caption rows alone are more than a terminal of one or two rows has, so only the
    // width is checked against the terminal.
    const PictureLayout layout = LayOutPicture(PictureMode::kBlocks256, size);
    EXPECT_GE(layout.columns, 1);
    EXPECT_GE(layout.rows, 1);
    EXPECT_LE(layout.columns, size.columns);
  }
}

TEST(LayOutPicture, LeavesAsManyRowsAsTheCaptionLinesUnderThePicture) {
  for (const int lines : {0, 1, 3, 5}) {
    // 30 columns are just enough for all ten rows, 10 x 2 x 640 / 432 = 29.6, so the height always
    // sets the size and each caption line costs exactly one row. A narrower terminal would break
    // that sum.
    const PictureLayout layout = LayOutPicture(PictureMode::kBlocks256, {30, 10, 0, 0}, lines);
    EXPECT_TRUE(layout.caption_text);
    EXPECT_EQ(layout.caption_rows, lines);
    EXPECT_EQ(layout.rows, 10 - lines) << lines;
    EXPECT_FALSE(layout.too_small);
  }
  // The captions are in the image: no rows of text.
  EXPECT_EQ(LayOutPicture(PictureMode::kSixel, {160, 50, 1280, 1000}, 5).caption_rows, 0);
}

// Both limits are inclusive, and 19x8 and 20x7 each miss just one of them, so either side alone is
// enough to be too small.
TEST(LayOutPicture, CallsATerminalBelow20By8TooSmall) {
  const std::pair<TerminalSize, bool> cases[] = {
      {{20, 8, 0, 0}, false},  {{19, 8, 0, 0}, true}, {{20, 7, 0, 0}, true},
      {{80, 24, 0, 0}, false}, {{1, 1, 0, 0}, true},
  };
  for (const auto& [size, too_small] : cases) {
    EXPECT_EQ(LayOutPicture(PictureMode::kBlocks256, size).too_small, too_small)
        << size.columns << "x" << size.rows;
  }
}

// The caption box: a blank either side of the longest line where the
// terminal has room for it, under the picture's left edge unless the box
// would run past the terminal's right edge, and each row reaching on to the
// picture's right edge.
TEST(LayOutCaptionBox, HoldsTheLongestLineUnderThePictureWithinTheTerminal) {
  struct BoxCase {
    const char* what;
    int picture_left, picture_columns, terminal_columns, longest;
    CaptionBox box;
  };
  const BoxCase cases[] = {
      {"room either side", 10, 60, 80, 20, {10, 60, 22, 1}},
      {"as wide as the terminal but 2", 0, 40, 40, 38, {0, 40, 40, 1}},
      {"no room for the blanks", 0, 30, 30, 30, {0, 30, 30, 0}},
      {"moved left to end at the edge", 20, 40, 80, 70, {8, 72, 72, 1}},
      {"wider than the picture", 30, 20, 80, 30, {30, 32, 32, 1}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    PictureLayout layout;
    layout.left = c.picture_left;
    layout.columns = c.picture_columns;
    const std::vector<std::u32string> lines = {std::u32string(c.longest, U'x'), U"ab"};
    const CaptionBox box = LayOutCaptionBox(layout, {c.terminal_columns, 24, 0, 0}, lines);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.columns, c.box.columns);
    EXPECT_EQ(box.box_columns, c.box.box_columns);
    EXPECT_EQ(box.margin, c.box.margin);
    // The text stands after the margin, and blanks fill the rest of the row.
    EXPECT_EQ(box.CharacterAt(lines, 1, box.margin), U'a');
    EXPECT_EQ(box.CharacterAt(lines, 1, box.margin + 1), U'b');
    EXPECT_EQ(box.CharacterAt(lines, 1, box.margin + 2), U' ');
    if (box.margin > 0) {
      EXPECT_EQ(box.CharacterAt(lines, 0, 0), U' ');
    }
    EXPECT_EQ(box.CharacterAt(lines, 0, box.columns - 1),
              box.columns - 1 < box.margin + c.longest ? U'x' : U' ');
  }
}

// Image protocols go before coloured blocks. The cases pair a winner with abilities ranked below
// it, so a change in the order of preference shows up here.
TEST(ChoosePictureMode, TakesTheBestTheTerminalHas) {
  EXPECT_EQ(ChoosePictureMode({.sixel = true, .kitty = true, .direct_colour = true}),
            PictureMode::kSixel);
  EXPECT_EQ(ChoosePictureMode({.kitty = true, .iterm2 = true}), PictureMode::kKitty);
  EXPECT_EQ(ChoosePictureMode({.iterm2 = true, .colours_256 = true}), PictureMode::kIterm2);
  EXPECT_EQ(ChoosePictureMode({.direct_colour = true, .colours_256 = true}),
            PictureMode::kBlocksTrueColour);
  EXPECT_EQ(ChoosePictureMode({.colours_256 = true}), PictureMode::kBlocks256);
  // A terminal with no known ability still gets a mode, the 16-colour blocks.
  EXPECT_EQ(ChoosePictureMode({}), PictureMode::kBlocks16);
}

}  // namespace
}  // namespace ripple
