#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/terminal_layout.h"
#include "services/screen.h"

namespace ripple {

// The picture with the block elements every terminal
// font has: each cell is split in two parts along one of the shapes those
// symbols draw (a lower or a left eighth to seven eighths, a quadrant or
// two opposite quadrants, or no split at all), and the part under the
// symbol takes the foreground colour, the rest the background. The shape
// and the two colours are those that keep the cell's 8x8 samples of the
// screen closest to what it shows (least squares, the colours being the
// means of their parts), as chafa chooses among the same symbols.
//
// It writes only the cells that changed since the picture before, at
// their place, and a colour only where the cell before did not leave it
// set; where a symbol's complement also exists, it takes the one that
// keeps the colours already set.
class BlockPicture {
 public:
  // The colours a cell may take: any 24-bit colour, or the nearest of the
  // 240 colours of the 256-colour palette above the first sixteen (whose
  // values are whatever the user's theme made them), or the nearest of the
  // sixteen the screen shows, as slot k for colour k of a Linux console
  // whose palette holds them (console_palette.h). The console has no
  // bright backgrounds: there the background is one of slots 0 to 7, and a
  // cell whose colours are both above them gives its background the
  // nearest of those.
  enum class Colours { kDirect, kIndexed240, kConsoleSlots };
  explicit BlockPicture(Colours colours = Colours::kDirect) : colours_(colours) {}

  // The shapes a cell can be split along.
  static constexpr int kShapeCount = 20;

  struct Cell {
    std::uint8_t shape = 0;  // 0: one colour, `rest`
    Rgb8 part{};             // under the symbol
    Rgb8 rest{};
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  // The cells of the first layout.surface_rows rows of the surface, fitted
  // to layout.columns x layout.rows, appended to `out` as the bytes that
  // draw them at layout.top, layout.left, row after row; `row_done` is
  // told of `out` after each, and may take what it holds, so that the
  // terminal can read the first rows while the others are worked out. The
  // colours are left set.
  void Render(const ScreenState& screen, const PictureLayout& layout, std::string& out,
              const std::function<void(std::string&)>& row_done = {});

  // A line of text at (row, column) of the terminal, each character in its
  // ink on its paper, a colour set only where it changes. The colours are
  // left set.
  struct TextCell {
    char32_t character = U' ';
    Rgb8 ink{};
    Rgb8 paper{};
  };
  static void AppendText(int row, int column, const std::vector<TextCell>& cells, std::string& out);
  // The same in the console's slots: each colour as the slot of the
  // nearest of `slots`, the paper among the first eight.
  static void AppendSlotText(int row, int column, const std::vector<TextCell>& cells,
                             const std::array<Rgb8, 16>& slots, std::string& out);

  // The terminal no longer shows the last picture: the next one is drawn
  // whole.
  void Forget() { previous_.clear(); }

  // The cell (column, row) of the last picture.
  const Cell& CellAt(int column, int row) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
  }

 private:
  // The colours the terminal has set, as far as this picture knows.
  struct Pen {
    bool ink_known = false;
    bool paper_known = false;
    Rgb8 foreground{};
    Rgb8 background{};
  };
  void Prepare(const ScreenState& screen, const PictureLayout& layout);
  void SampleRow(const ScreenState& screen, int row);
  void AppendRow(const PictureLayout& layout, int row, bool whole, Pen& pen, std::string& out);

  Colours colours_;
  std::array<Rgb8, 16> slots_{};  // the screen's colours
  bool grey_ = false;             // all of them grey
  int columns_ = 0;
  int rows_ = 0;
  int surface_rows_ = 0;
  int top_ = 0;
  int left_ = 0;
  std::vector<Cell> cells_;
  std::vector<Cell> previous_;
  // The surface rows the last picture read, and its colours.
  std::vector<std::uint8_t> previous_surface_;
  std::array<Rgb8, 16> previous_palette_{};
  // Where each eighth of a cell is read: between two pixels of the
  // surface, `weight` sixteenths of the way to the second.
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
  };
  std::vector<Tap> sample_x_;
  std::vector<Tap> sample_y_;
  // The surface rows a band of cells reads, blended across at each sample
  // column, and the band's eight sample rows, channel after channel.
  std::vector<std::uint16_t> across_;
  std::vector<std::uint16_t> band_;
  std::vector<bool> write_;  // the cells of a row to write
};

}  // namespace ripple
