// Draws the whole font table as one picture, for looking a regenerated font
// over by eye: a 16×16 grid of glyphs, code 0x00 at the top left, 0x10 the
// start of the second row, each pixel enlarged 3 times, a grey line between
// cells. Writes a binary PGM (convert it to PNG with ImageMagick if needed).
//
//   font_sheet OUTPUT.pgm

#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "services/font8x16.h"

namespace {

constexpr int kScale = 3;
constexpr int kCellWidth = 8 * kScale + 1;
constexpr int kCellHeight = 16 * kScale + 1;
constexpr int kWidth = 16 * kCellWidth + 1;
constexpr int kHeight = 16 * kCellHeight + 1;
constexpr std::uint8_t kPaper = 255, kInk = 0, kGrid = 160;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: font_sheet OUTPUT.pgm\n";
    return 2;
  }
  std::vector<std::uint8_t> image(kWidth * kHeight, kPaper);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x % kCellWidth == 0 || y % kCellHeight == 0) image[y * kWidth + x] = kGrid;
    }
  }
  for (int code = 0; code < 256; ++code) {
    const ripple::Glyph& glyph = ripple::kFont8x16[code];
    const int left = (code % 16) * kCellWidth + 1;
    const int top = (code / 16) * kCellHeight + 1;
    for (int y = 0; y < 16 * kScale; ++y) {
      for (int x = 0; x < 8 * kScale; ++x) {
        if ((glyph[y / kScale] >> (7 - x / kScale)) & 1) {
          image[(top + y) * kWidth + left + x] = kInk;
        }
      }
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "P5\n" << kWidth << ' ' << kHeight << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  if (!out) {
    std::cerr << "font_sheet: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
