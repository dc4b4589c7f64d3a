#pragma once

// What the kernels that shade a column in lanes share: the jumps of the
// generator from a column's first state to each row's draws, and the
// kernels themselves, one per instruction set.
#include <array>
#include <cstdint>

#include "display/column_lanes.h"
#include "services/numeric.h"

namespace ripple::lanes {

// k steps of the generator as one: x -> multiplier * x + increment, modulo
// 2^24. The low 24 bits of a product depend only on the low 24 bits of its
// factors, so 32-bit unsigned arithmetic and a final mask are exact.
struct Jump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;
};

constexpr Jump Then(const Jump& jump, const Jump& next) {
  return {(next.multiplier * jump.multiplier) & RandomState::kMask,
          (next.multiplier * jump.increment + next.increment) & RandomState::kMask};
}

inline constexpr Jump kOneStep{RandomState::kMultiplier, RandomState::kIncrement};

constexpr std::uint32_t Apply(const Jump& jump, std::uint32_t state) {
  return (jump.multiplier * state + jump.increment) & RandomState::kMask;
}

// Row y of a column draws R1 2y + 1 steps after the column's first state,
// and R2 one step after R1. With a jump of its own for every row, no row
// waits for another, whatever the number of lanes.
// The tables run one vector past the longest column, for a vector that
// starts in its last rows.
inline constexpr std::size_t kJumpRows = kMaxLaneRows + 8;

struct FirstDrawJumps {
  std::array<std::uint32_t, kJumpRows> multiplier{};
  std::array<std::uint32_t, kJumpRows> increment{};
};

constexpr FirstDrawJumps MakeFirstDrawJumps() {
  FirstDrawJumps jumps;
  Jump jump = kOneStep;
  for (std::size_t y = 0; y < kJumpRows; ++y) {
    jumps.multiplier[y] = jump.multiplier;
    jumps.increment[y] = jump.increment;
    jump = Then(Then(jump, kOneStep), kOneStep);
  }
  return jumps;
}

inline constexpr FirstDrawJumps kFirstDraws = MakeFirstDrawJumps();

static_assert(Apply(kOneStep, 0x050000) ==
                  ((0x050000u * RandomState::kMultiplier + RandomState::kIncrement) &
                   RandomState::kMask),
              "one jumped step is one step of the generator");
static_assert(Apply(Then(kOneStep, kOneStep), 0x123456) ==
                  Apply(kOneStep, Apply(kOneStep, 0x123456)),
              "two steps joined are the two steps in turn");

// The steps of a kernel. FormLevels fills column.levels for rows
// 0 .. rows - 1 (a kernel that reads whole vectors past the last row fills
// those with finite levels too), and gives false when a level is not
// finite. StoreColours stores rows begin .. end - 1 as ShadeRow (in
// column_lanes.cpp) forms each.
// ShadeColumn does both in one pass, storing each row's colour one byte
// after the row above, whatever the levels (column.levels is its room for
// the levels that rows below the source take from above); it gives false
// when a level is not finite, and the colours are then of no use.
struct Kernel {
  bool (*form_levels)(ColumnStarts starts, const float dither[2], LaneColumn& column);
  void (*store_colours)(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                        std::uint8_t* pixel, std::ptrdiff_t stride);
  bool (*shade_column)(ColumnStarts starts, const float dither[2], LaneColumn& column,
                       std::uint8_t* colours);
};

// One row at a time, in the plain arithmetic of any processor.
extern const Kernel kPortableKernel;

// A row's colour index from its finite dithered level and its two draws,
// as the shading forms it: what the vector kernels fall back on.
std::uint8_t ShadeRow(float level, std::uint32_t first, std::uint32_t second);

#if RIPPLE_LANES_AVX2
// Eight rows a vector, with AVX2.
extern const Kernel kAvx2Kernel;
// Its two steps, which the AVX-512 kernel shares.
bool FormLevelsAvx2(ColumnStarts starts, const float dither[2], LaneColumn& column);
void StoreColoursAvx2(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                      std::uint8_t* pixel, std::ptrdiff_t stride);
// Sixteen rows a vector in one pass, with AVX-512 (its foundation alone),
// and the two steps of AVX2.
extern const Kernel kAvx512Kernel;
#endif

#if RIPPLE_LANES_WASM_SIMD
// Four rows a vector, with WebAssembly's SIMD.
extern const Kernel kWasmSimdKernel;
#endif

}  // namespace ripple::lanes
