#include "display/column_lanes.h"

#include <array>

#include "display/shading.h"
#include "services/bit_cast.h"

// On x86-64 with GCC the lanes are built twice, for AVX2 and for the
// baseline, and the loader picks the one the processor runs; elsewhere the
// same loops are built once for the target, vectorised where it can.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RIPPLE_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RIPPLE_LANE_CLONES
#endif

namespace ripple {

namespace {

// Rows drawn side by side: the states of one row are those of the row this
// many rows above, jumped 2 * kLanes steps.
constexpr std::int32_t kLanes = 32;

// k steps of the generator as one: x -> multiplier * x + increment, modulo
// 2^24. The low 24 bits of a product depend only on the low 24 bits of its
// factors, so 32-bit unsigned arithmetic and a final mask are exact.
struct Jump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;
};

constexpr Jump JumpOf(std::int32_t steps) {
  Jump jump;
  for (std::int32_t k = 0; k < steps; ++k) {
    jump.multiplier = (jump.multiplier * RandomState::kMultiplier) & RandomState::kMask;
    jump.increment =
        (jump.increment * RandomState::kMultiplier + RandomState::kIncrement) & RandomState::kMask;
  }
  return jump;
}

constexpr std::uint32_t Apply(const Jump& jump, std::uint32_t state) {
  return (jump.multiplier * state + jump.increment) & RandomState::kMask;
}

// The jumps from a column's first state to the two draws of each of its
// first kLanes rows: R1 of row j is 2j + 1 steps on, R2 is 2j + 2.
struct FirstRowJumps {
  std::array<std::uint32_t, kLanes> first_multiplier{};
  std::array<std::uint32_t, kLanes> first_increment{};
  std::array<std::uint32_t, kLanes> second_multiplier{};
  std::array<std::uint32_t, kLanes> second_increment{};
};

constexpr FirstRowJumps MakeFirstRowJumps() {
  FirstRowJumps jumps;
  for (std::int32_t j = 0; j < kLanes; ++j) {
    const Jump first = JumpOf(2 * j + 1);
    const Jump second = JumpOf(2 * j + 2);
    jumps.first_multiplier[static_cast<std::size_t>(j)] = first.multiplier;
    jumps.first_increment[static_cast<std::size_t>(j)] = first.increment;
    jumps.second_multiplier[static_cast<std::size_t>(j)] = second.multiplier;
    jumps.second_increment[static_cast<std::size_t>(j)] = second.increment;
  }
  return jumps;
}

constexpr FirstRowJumps kFirstRows = MakeFirstRowJumps();
constexpr Jump kLaneStep = JumpOf(2 * kLanes);

static_assert(Apply(JumpOf(1), 0x050000) ==
                  ((0x050000u * RandomState::kMultiplier + RandomState::kIncrement) &
                   RandomState::kMask),
              "one jumped step is one step of the generator");

// Both draws of every row of the column, from its first state.
RIPPLE_LANE_CLONES
void DrawColumnStates(std::uint32_t start, std::int32_t rows, std::uint32_t* first,
                      std::uint32_t* second) {
  const std::int32_t lead = rows < kLanes ? rows : kLanes;
  for (std::int32_t j = 0; j < lead; ++j) {
    const auto k = static_cast<std::size_t>(j);
    first[j] = (kFirstRows.first_multiplier[k] * start + kFirstRows.first_increment[k]) &
               RandomState::kMask;
    second[j] = (kFirstRows.second_multiplier[k] * start + kFirstRows.second_increment[k]) &
                RandomState::kMask;
  }
  for (std::int32_t y = kLanes; y < rows; ++y) {
    first[y] = Apply(kLaneStep, first[y - kLanes]);
    second[y] = Apply(kLaneStep, second[y - kLanes]);
  }
}

// The level of every row, as ShadeColourFromStart forms it, plus the
// row's dither offset; the rows in pairs, even then odd. False when one of
// them is not a finite single, which is exactly when one of the levels
// before the offset is not: an offset below 1 takes no finite level past
// the largest single, and leaves an infinity or a NaN one.
RIPPLE_LANE_CLONES
bool FormDitheredLevels(const float* shade_start, std::int32_t rows, float even_dither,
                        float odd_dither, float* levels) {
  const auto level_of = [](float s) {
    s = 3.0f * s;
    s = s + 1.0f;
    return s * 7.5f;
  };
  std::int32_t y = 0;
  for (; y + 1 < rows; y += 2) {
    levels[y] = level_of(shade_start[y]) + even_dither;
    levels[y + 1] = level_of(shade_start[y + 1]) + odd_dither;
  }
  if (y < rows) levels[y] = level_of(shade_start[y]) + even_dither;
  // The exponent field all ones: an infinity or a NaN.
  std::uint32_t not_finite = 0;
  for (std::int32_t k = 0; k < rows; ++k) {
    const auto bits = BitCast<std::uint32_t>(levels[k]);
    not_finite |= static_cast<std::uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
  }
  return not_finite == 0;
}

// Every row's colour index from its finite dithered level and its two
// draws. The clamps are written as the processor's minimum and maximum take
// their operands (the first when it compares below, else the second): the
// upper clamp first, then the lower, as the shading orders them. Here they
// follow the rounding instead of preceding it, which gives the same whole
// number: RoundSmallSingle is two additions, each never decreasing, so it
// keeps the order of levels, and it leaves 0 and 15 as they are; a level
// beyond a clamp rounds to beyond it or onto it, and one between them
// rounds to between them. (Clamped first, the additions would be moved into
// the compiler's two branches of the clamp and stay branches.) The level
// is never a NaN here, and the colour index cannot tell -0 from +0.
RIPPLE_LANE_CLONES
void ShadeRows(const float* levels, std::int32_t rows, const std::uint32_t* first,
               const std::uint32_t* second, std::uint8_t* colours) {
  for (std::int32_t y = 0; y < rows; ++y) {
    const auto draws = static_cast<std::int32_t>(first[y]) - static_cast<std::int32_t>(second[y]);
    const double jitter = static_cast<double>(draws) * shading::kNoiseStep;
    const float level = static_cast<float>(jitter + static_cast<double>(levels[y]));
    float rounded = RoundSmallSingle(level);
    rounded = 15.0f < rounded ? 15.0f : rounded;
    rounded = 0.0f > rounded ? 0.0f : rounded;
    colours[y] = static_cast<std::uint8_t>(static_cast<std::int32_t>(rounded) & 0x0F);
  }
}

}  // namespace

bool ShadeColumnInLanes(const float* shade_start, std::int32_t rows, const float dither[2],
                        RandomState& random, ShadeValues& shade, std::uint8_t* colours) {
  if (rows <= 0 || rows > kMaxLaneRows) return false;
  std::array<float, kMaxLaneRows> levels;
  if (!FormDitheredLevels(shade_start, rows, dither[0], dither[1], levels.data())) return false;
  std::array<std::uint32_t, kMaxLaneRows> first;
  std::array<std::uint32_t, kMaxLaneRows> second;
  DrawColumnStates(random.value, rows, first.data(), second.data());
  ShadeRows(levels.data(), rows, first.data(), second.data(), colours);
  // The last pixel once more in order, from the state before its draws, for
  // the shading values it leaves behind and the state after the column.
  const std::int32_t last = rows - 1;
  if (last > 0) random.value = second[static_cast<std::size_t>(last - 1)];
  ShadeColourFromStart(shade, random, shade_start[last], dither[last & 1]);
  return true;
}

}  // namespace ripple
