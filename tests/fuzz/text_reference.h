#pragma once

// A slow, independent statement of the text rules: where each byte lands,
// when lines end and the window scrolls, and what reaches a redirected
// standard output. It keeps a grid of cell contents instead of pixels.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ripple::fuzz {

class TextReference {
 public:
  static constexpr int kBlank = -1;  // a cell no glyph was drawn into

  explicit TextReference(bool redirected) : redirected_(redirected) { cells_.fill(kBlank); }

  // Rows 1..30 and columns 1..80 are the only accepted positions.
  bool SetCursor(int row, int column) {
    if (row < 1 || row > 30 || column < 1 || column > 80) return false;
    row_ = row;
    column_ = column;
    return true;
  }

  void Print(std::string_view text) {
    if (text.empty()) return;
    const int room = 80 - std::min(column_ - 1, 80);
    if (static_cast<long>(text.size()) > room && column_ != 1) EndLine();
    // Byte by byte, ending the line at a full row. A string that fits on
    // its row never meets a full row, so this covers the one-pass drawing
    // of printable strings too, and control bytes are glyphs like any other.
    for (const char c : text) {
      if (column_ == 81) EndLine();
      Put(static_cast<unsigned char>(c));
    }
  }

  // A sign (blank or "-"), the digits of the magnitude, one blank.
  static std::string Format(std::int16_t value) {
    const long wide = value;
    std::string text(1, wide < 0 ? '-' : ' ');
    text += std::to_string(wide < 0 ? -wide : wide);
    text += ' ';
    return text;
  }

  void EndLine() {
    column_ = 1;
    if (redirected_) output_ += "\r\n";
    if (row_ == 30) {
      row_ = 29;
      Scroll();
    } else if (row_ == 29) {
      Scroll();
    } else {
      ++row_;
    }
  }

  int row() const { return row_; }
  int column() const { return column_; }
  int Cell(int row, int column) const { return cells_[Index(row, column)]; }
  const std::string& output() const { return output_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * 80 + (column - 1));
  }

  void Put(unsigned char code) {
    if (redirected_) {
      output_.push_back(static_cast<char>(code));
    } else {
      cells_[Index(row_, column_)] = code;
    }
    ++column_;
  }

  // Rows 2..29 move up one row, row 29 is left blank, row 30 stays. Text
  // sent to standard output never scrolls anything.
  void Scroll() {
    if (redirected_) return;
    for (int row = 1; row < 29; ++row) {
      for (int column = 1; column <= 80; ++column) {
        cells_[Index(row, column)] = cells_[Index(row + 1, column)];
      }
    }
    for (int column = 1; column <= 80; ++column) cells_[Index(29, column)] = kBlank;
  }

  bool redirected_;
  int row_ = 1;
  int column_ = 1;
  std::array<int, 80 * 30> cells_{};
  std::string output_;
};

}  // namespace ripple::fuzz
