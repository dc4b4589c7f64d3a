#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/picture_fit.h"

namespace ripple {

// One screen pixel along one side of a scaled picture: the picture pixel
// it shows, and the next one blended in by `weight` 256ths where the two
// meet inside it.
struct ScaleTap {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  std::uint16_t weight = 0;  // 0..255, of `second`
  friend bool operator==(const ScaleTap&, const ScaleTap&) = default;
};

// One side of the picture, `picture_px` pixels long, shown `screen_px`
// long: repeated `enlargement` times, then sampled at each screen pixel's
// centre between the two nearest repeated pixels. At a whole scale every
// tap is a single pixel; between two whole scales only the screen pixels
// where two picture pixels meet are blended, so edges stay crisp.
std::vector<ScaleTap> SharpScaleTaps(int picture_px, int screen_px, int enlargement);

// Part of the 640x480 picture, in picture pixels: [left, right) x [top, bottom).
struct PictureArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

inline constexpr PictureArea kWholePicture{0, 0, 640, 480};

// The smallest area holding every pixel where the two screens of colour
// indices differ; empty when they are the same.
PictureArea ChangedArea(const std::uint8_t* before, const std::uint8_t* after);

// The picture drawn into a drawable's 32-bit pixels at a place and size,
// as the window shows it (FitPicture, FillPicture, SharpEnlargement). Only
// the screen pixels that show a given area are drawn, so a few new columns
// cost a few columns however large the window. Each of the four bytes of a
// pixel is blended alone, so any layout of four 8-bit channels will do.
class ScaledPicture {
 public:
  void Place(const PictureRect& place);
  const PictureRect& Place() const { return place_; }

  // Draws the screen pixels showing `area` of the picture whose colour
  // indices (their low four bits) are `indices`, 640 a row, each shown as
  // `colours[index]`, into `pixels` (`pitch_px` pixels a row, the
  // drawable's top left first). Returns the part of the drawable drawn.
  PictureRect Draw(const std::uint8_t* indices, const std::array<std::uint32_t, 16>& colours,
                   const PictureArea& area, std::uint32_t* pixels, std::ptrdiff_t pitch_px);

 private:
  // The screen row of picture row `row` between screen columns x0 and x1,
  // built once for each Draw; `keep` is a row not to be given up for it.
  const std::uint32_t* Row(int row, int keep);
  // The three ways of building one: at the picture's own width, a whole
  // row enlarged, and any part of a row at any size.
  void InOrder(const std::uint8_t* source, std::uint32_t* out) const;
  void ByRuns(const std::uint8_t* source, std::uint32_t* out) const;
  void ByTaps(const std::uint8_t* source, std::uint32_t* out) const;

  // A picture pixel repeated `length` times across, then, where `weight`
  // is not 0, one screen pixel of it blended with the next one: a whole row
  // across is built from these a picture pixel at a time.
  struct Run {
    std::uint16_t source = 0;
    std::uint16_t length = 0;
    std::uint16_t weight = 0;
  };

  PictureRect place_;
  std::vector<Run> runs_;  // empty where a blend is not of two neighbours
  std::vector<ScaleTap> across_;
  std::vector<ScaleTap> down_;
  // Two picture rows at the screen's width, enough for any screen row.
  std::array<std::vector<std::uint32_t>, 2> rows_;
  std::array<int, 2> row_of_{-1, -1};
  const std::uint8_t* indices_ = nullptr;
  const std::array<std::uint32_t, 16>* colours_ = nullptr;
  int x0_ = 0;
  int x1_ = 0;
};

}  // namespace ripple
