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
struct FirstDrawJumps {
  std::array<std::uint32_t, kMaxLaneRows> multiplier{};
  std::array<std::uint32_t, kMaxLaneRows> increment{};
};

constexpr FirstDrawJumps MakeFirstDrawJumps() {
  FirstDrawJumps jumps;
  Jump jump = kOneStep;
  for (std::size_t y = 0; y < kMaxLaneRows; ++y) {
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

// Every row's colour index from its first single, the row's dither offset
// and its two draws, for rows 0 .. rows - 1 (1 to kMaxLaneRows). False
// when a dithered level is not a finite single; the colours are then
// unspecified. The clamps and the rounding are those of ShadeRow below.
using ShadeColoursKernel = bool (*)(ColumnStarts starts, std::int32_t rows, const float dither[2],
                                    std::uint32_t first_state, std::uint8_t* colours);

// One row at a time, in the plain arithmetic of any processor.
bool ShadeColoursPortable(ColumnStarts starts, std::int32_t rows, const float dither[2],
                          std::uint32_t first_state, std::uint8_t* colours);

#if RIPPLE_LANES_AVX2
// Eight rows a vector, with AVX2.
bool ShadeColoursAvx2(ColumnStarts starts, std::int32_t rows, const float dither[2],
                      std::uint32_t first_state, std::uint8_t* colours);
#endif

}  // namespace ripple::lanes
