#pragma once

#include <array>
#include <cstdint>

#include "display/column_lanes.h"
#include "services/screen.h"

namespace ripple {

// Columns of the field kept back from the screen and stored to it a band
// of them at a time, for when nobody looks at the screen between columns.
//
// A column of the screen is one byte from every row: stored straight, each
// of its pixels is a store of its own into a line of its own, and the 201
// lines of a column share a fifth of the first-level cache's sets. Here a
// column goes down a line of its own instead, a whole row of colours at a
// time, and a band of 64 columns (one cache line of every row) is turned
// into rows once, sixteen by sixteen.
//
// What is held is stored whenever the band is full, and by Release; the
// held columns are gone with the object only after being stored, so an
// image stopped or failed midway shows exactly the pixels drawn before.
class HeldColumns {
 public:
  static constexpr std::int32_t kBand = 64;

  // `rows` is the number of rows of every column, 1 to kMaxLaneRows, from
  // row 0 down.
  HeldColumns(ScreenState& screen, std::int32_t rows);
  HeldColumns(const HeldColumns&) = delete;
  HeldColumns& operator=(const HeldColumns&) = delete;
  ~HeldColumns() { Release(); }

  // Where the colours of column x go, row 0 first and each next row one
  // byte on. Column x must be the one after the last held, or the first
  // after a Release.
  std::uint8_t* Column(std::int32_t x);

  // Column x (the last given) has its rows 0 .. rows - 1 in place. Once it
  // has all of them it is held whole, and a full band goes to the screen.
  void Stored(std::int32_t rows);

  // Every held pixel to the screen: the whole columns and the rows stored
  // so far of the last one.
  void Release() noexcept;

 private:
  ScreenState& screen_;
  std::int32_t rows_;
  std::int32_t stride_;  // rows rounded up to whole blocks of sixteen
  std::int32_t first_ = 0;
  std::int32_t whole_ = 0;         // whole columns held, from first_ on
  std::int32_t partial_rows_ = 0;  // rows of column first_ + whole_ in place
  alignas(16) std::array<std::uint8_t, kBand*(kMaxLaneRows + 16)> band_;
};

}  // namespace ripple
