/*
 * Works out, in whole terminal cells, where the picture and its caption text go, and picks the way
 * of drawing from what the terminal can do. Everything here is computed from the arguments alone,
 * with no state kept between calls. The captions are wrapped first, as their line count sets how
 * many rows the picture must leave free; the resulting layout then places the caption box, whose
 * cells are read one at a time.
 */
#include "platform/terminal/terminal_layout.h"

#include <algorithm>
#include <cmath>

#include "display/captions.h"
#include "services/screen.h"

namespace ripple {

namespace {

// The caption rows' glyphs are the bottom of the screen.
constexpr int kPictureRowsAboveCaptions = kScreenHeight - kCaptionRowCount * kCellHeight;
// A common cell when the terminal does not give its size in pixels; only
// the shape matters for block symbols.
constexpr int kAssumedCellWidthPx = 10;
constexpr int kAssumedCellHeightPx = 20;

struct Cells {
  int columns;
  int rows;
};

// The largest picture of the source's aspect that fits, in whole cells.
Cells Fit(int source_width, int source_height, int max_columns, int max_rows, int cell_width,
          int cell_height) {
  // A short terminal can leave zero or fewer rows once the captions are taken off, and std::clamp
  // below needs an upper bound of at least 1.
  max_columns = std::max(max_columns, 1);
  max_rows = std::max(max_rows, 1);
  const double columns_per_row = static_cast<double>(source_width) * cell_height /
                                 (static_cast<double>(source_height) * cell_width);
  // Full height is tried first, then full width if that is too wide. A 640x320 source on 10x20
  // cells needs 4 columns per row: in 80x24 that is 96 columns, so it becomes 80 columns by 20
  // rows.
  Cells cells{static_cast<int>(std::lround(max_rows * columns_per_row)), max_rows};
  if (cells.columns > max_columns) {
    cells.columns = max_columns;
    cells.rows = static_cast<int>(std::lround(max_columns / columns_per_row));
  }
  cells.columns = std::clamp(cells.columns, 1, max_columns);
  cells.rows = std::clamp(cells.rows, 1, max_rows);
  return cells;
}

}  // namespace

// Several abilities can be set at once, so the order of the tests decides.
PictureMode ChoosePictureMode(const TerminalAbilities& abilities) {
  if (abilities.sixel) return PictureMode::kSixel;
  if (abilities.kitty) return PictureMode::kKitty;
  if (abilities.iterm2) return PictureMode::kIterm2;
  if (abilities.direct_colour) return PictureMode::kBlocksTrueColour;
  if (abilities.colours_256) return PictureMode::kBlocks256;
  return PictureMode::kBlocks16;
}

bool ShowsPixels(PictureMode mode) {
  return mode == PictureMode::kSixel || mode == PictureMode::kKitty || mode == PictureMode::kIterm2;
}

int FollowIntervalMs(PictureMode mode) {
  return ShowsPixels(mode) ? 100 : 33;
}

PictureLayout LayOutPicture(PictureMode mode, const TerminalSize& size, int caption_lines) {
  PictureLayout layout;
  layout.too_small = size.columns < kSmallestTerminalColumns || size.rows < kSmallestTerminalRows;
  // At least one pixel per cell is required so that the divisions below never give a cell size of
  // 0, which Fit divides by.
  const bool cells_known = size.width_px >= size.columns && size.height_px >= size.rows &&
                           size.columns > 0 && size.rows > 0;
  layout.cell_width_px = cells_known ? size.width_px / size.columns : kAssumedCellWidthPx;
  layout.cell_height_px = cells_known ? size.height_px / size.rows : kAssumedCellHeightPx;

  bool whole = false;
  Cells cells{};
  if (ShowsPixels(mode)) {
    // The last row stays free: an image that reaches it scrolls the screen.
    cells = Fit(kScreenWidth, kScreenHeight, size.columns, size.rows - 1, layout.cell_width_px,
                layout.cell_height_px);
    // The captions stay in the picture only if it covers the full screen size in both directions.
    // Block modes never get here, so their captions are always text.
    whole = cells.columns * layout.cell_width_px >= kScreenWidth &&
            cells.rows * layout.cell_height_px >= kScreenHeight;
  }
  if (!whole) {
    cells = Fit(kScreenWidth, kPictureRowsAboveCaptions, size.columns, size.rows - caption_lines,
                layout.cell_width_px, layout.cell_height_px);
  }
  layout.columns = cells.columns;
  layout.rows = cells.rows;
  layout.surface_rows = whole ? kScreenHeight : kPictureRowsAboveCaptions;
  layout.caption_text = !whole;
  layout.caption_rows = whole ? 0 : caption_lines;
  const int shown_rows = layout.rows + layout.caption_rows;
  // An odd cell left over falls to the right or the bottom.
  layout.left = std::max(0, (size.columns - layout.columns) / 2);
  layout.top = std::max(0, (size.rows - shown_rows) / 2);
  return layout;
}

std::string TooSmallLine(const TerminalSize& size) {
  return "ripple needs a terminal of " + std::to_string(kSmallestTerminalColumns) + "\u00d7" +
         std::to_string(kSmallestTerminalRows) + " or more; this one is " +
         std::to_string(size.columns) + "\u00d7" + std::to_string(size.rows);
}

CaptionBox LayOutCaptionBox(const PictureLayout& layout, const TerminalSize& size,
                            const std::vector<std::u32string>& lines) {
  std::size_t longest = 0;
  for (const std::u32string& line : lines) longest = std::max(longest, line.size());
  const int text_columns = static_cast<int>(longest);
  CaptionBox box;
  box.margin = text_columns + 2 <= size.columns ? 1 : 0;
  box.box_columns = text_columns + 2 * box.margin;
  // With the picture at column 10, a box of 76 in an 80-column terminal moves left to 4.
  box.left = std::max(0, std::min(layout.left, size.columns - box.box_columns));
  box.columns = std::max(layout.left + layout.columns, box.left + box.box_columns) - box.left;
  return box;
}

char32_t CaptionBox::CharacterAt(const std::vector<std::u32string>& lines, int row,
                                 int column) const {
  const std::u32string& line = lines[static_cast<std::size_t>(row)];
  const int at = column - margin;
  // Shorter lines are padded with blanks; row must be a valid index into lines.
  return column < box_columns && at >= 0 && at < static_cast<int>(line.size())
             ? line[static_cast<std::size_t>(at)]
             : U' ';
}

}  // namespace ripple
