// The shading of a column in lanes against ShadeColourFromStart run down
// the same column pixel by pixel.
#include "display/column_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "display/shading.h"
#include "services/bit_cast.h"

namespace ripple::testing {
namespace {

struct ColumnResult {
  std::vector<std::uint8_t> colours;
  std::uint32_t random = 0;
  std::vector<std::uint32_t> shade_bits;
  friend bool operator==(const ColumnResult&, const ColumnResult&) = default;
};

std::vector<std::uint32_t> ShadeBits(const ShadeValues& shade) {
  std::vector<std::uint32_t> bits = {BitCast<std::uint32_t>(shade.s),
                                     BitCast<std::uint32_t>(shade.shade_level),
                                     static_cast<std::uint32_t>(shade.colour)};
  for (float candidate : shade.candidates) bits.push_back(BitCast<std::uint32_t>(candidate));
  return bits;
}

ColumnResult PixelByPixel(const std::vector<float>& starts, const float dither[2],
                          std::uint32_t state) {
  ColumnResult result;
  RandomState random{state};
  ShadeValues shade;
  for (std::size_t y = 0; y < starts.size(); ++y) {
    const std::int16_t colour = ShadeColourFromStart(shade, random, starts[y], dither[y & 1]);
    result.colours.push_back(static_cast<std::uint8_t>(colour & 0x0F));
  }
  result.random = random.value;
  result.shade_bits = ShadeBits(shade);
  return result;
}

// The starts reached through distance entries, as the field reaches them:
// the entry of row y is y's place in a table of the column's singles that
// runs bottom row first, so that entry order and row order differ. Given
// a mirror row, the rows below it take the entries of the rows as far
// above it, as the rows of a field's column do about the source's (their
// starts must then be the same).
struct EntryTable {
  explicit EntryTable(const std::vector<float>& starts, std::int32_t mirror = -1)
      : mirror_row(mirror) {
    const std::size_t rows = starts.size();
    for (std::size_t y = 0; y < rows; ++y) {
      const auto row = static_cast<std::int32_t>(y);
      const bool mirrored = mirror >= 0 && row > mirror && 2 * mirror - row >= 0;
      const std::size_t own = mirrored ? static_cast<std::size_t>(2 * mirror - row) : y;
      entry.push_back(static_cast<std::uint16_t>(rows - 1 - own));
      shade_start.push_back(starts[rows - 1 - y]);
    }
  }
  ColumnStarts Starts() const { return {entry.data(), shade_start.data(), mirror_row}; }
  std::vector<std::uint16_t> entry;
  std::vector<float> shade_start;
  std::int32_t mirror_row;
};

// A kernel, and whether the column is shaded in its two steps (the levels,
// then the colours of any range of rows) or in one pass.
struct Way {
  LaneKernel kernel;
  bool one_pass;
};

std::ostream& operator<<(std::ostream& out, const Way& way) {
  return out << "kernel " << static_cast<int>(way.kernel)
             << (way.one_pass ? ", one pass" : ", two steps");
}

// The column's colours, the generator after it and the shading values of
// its last pixel; false when the lanes refuse.
bool ShadeInLanes(const EntryTable& table, std::int32_t rows, const float dither[2], Way way,
                  RandomState& random, ShadeValues& shade, std::uint8_t* colours) {
  if (way.one_pass) {
    return ShadeColumnInLanes(table.Starts(), rows, dither, random, shade, colours, way.kernel);
  }
  LaneColumn column;
  if (!FormColumnLevels(table.Starts(), rows, dither, random, way.kernel, column)) return false;
  // In two ranges, as a column with the trace between its rows is stored.
  const std::int32_t half = rows / 2;
  StoreColumnColours(column, 0, half, colours, 1);
  StoreColumnColours(column, half, rows, colours + half, 1);
  FinishColumn(column, table.Starts(), dither, random, shade);
  return true;
}

ColumnResult InLanes(const std::vector<float>& starts, const float dither[2], std::uint32_t state,
                     Way way, std::int32_t mirror = -1) {
  ColumnResult result;
  RandomState random{state};
  ShadeValues shade;
  result.colours.assign(starts.size(), 0xFF);
  const auto rows = static_cast<std::int32_t>(starts.size());
  const EntryTable table(starts, mirror);
  EXPECT_TRUE(ShadeInLanes(table, rows, dither, way, random, shade, result.colours.data())) << way;
  result.random = random.value;
  result.shade_bits = ShadeBits(shade);
  return result;
}

// Every kernel this processor runs, the portable one always among them,
// each both ways.
std::vector<Way> WaysHere() {
  std::vector<Way> ways;
  for (LaneKernel kernel :
       {LaneKernel::kPortable, LaneKernel::kAvx2, LaneKernel::kWasmSimd, LaneKernel::kAvx512}) {
    if (!LaneKernelRuns(kernel)) continue;
    ways.push_back({kernel, false});
    ways.push_back({kernel, true});
  }
  return ways;
}

// First singles from beyond both clamps through the whole range, with the
// levels that land on a half after the dither (ties of the rounding) and on
// 15 and 0 exactly, in an order no row count repeats evenly.
std::vector<float> StartsOf(std::int32_t rows, std::uint32_t seed) {
  std::vector<float> starts;
  for (std::int32_t y = 0; y < rows; ++y) {
    seed = (seed * 1103515245u + 12345u) & 0x7FFFFFFF;
    const float spread = static_cast<float>(seed % 4001) / 1000.0f - 2.0f;  // -2 .. 2
    const float special[4] = {-1.0f / 3.0f, 0.2f, 1.0f / 30.0f, spread};
    starts.push_back(seed % 7 == 0 ? special[seed % 4] : spread);
  }
  return starts;
}

TEST(ColumnLanes, ShadeEveryRowCountAsPixelByPixel) {
  const float dither_sets[2][2] = {{-0.125f, 0.125f}, {0.375f, -0.375f}};
  for (const Way way : WaysHere()) {
    long differing = 0;
    for (std::int32_t rows = 1; rows <= kMaxLaneRows; rows += (rows < 70 ? 1 : 37)) {
      for (std::uint32_t state : {0x050000u, 0x000000u, 0xFFFFFFu, 0x123457u}) {
        for (const auto& dither : dither_sets) {
          const std::vector<float> starts =
              StartsOf(rows, state + static_cast<std::uint32_t>(rows));
          if (!(InLanes(starts, dither, state, way) == PixelByPixel(starts, dither, state))) {
            if (differing++ == 0) {
              ADD_FAILURE() << way << ": " << rows << " rows from state " << state;
            }
          }
        }
      }
    }
    EXPECT_EQ(differing, 0) << way;
  }
}

TEST(ColumnLanes, ShadeTheLongestColumnAsPixelByPixel) {
  const float dither[2] = {-0.125f, 0.125f};
  const std::vector<float> starts = StartsOf(kMaxLaneRows, 99);
  for (const Way way : WaysHere()) {
    EXPECT_EQ(InLanes(starts, dither, 0x050000, way), PixelByPixel(starts, dither, 0x050000))
        << way;
  }
}

// The rows below the source as far from it as rows above: a kernel may
// take their levels from above, and the colours stay those of the
// pixel-by-pixel loop, with the source row anywhere in the column and rows
// beyond the mirrored ones or none.
TEST(ColumnLanes, ShadeAColumnMirroredAboutItsSourceRowAsPixelByPixel) {
  const float dither[2] = {0.375f, -0.375f};
  for (const Way way : WaysHere()) {
    long differing = 0;
    for (const std::int32_t rows : {1, 2, 9, 16, 17, 31, 64, 201, kMaxLaneRows}) {
      for (const std::int32_t mirror : {0, 1, 8, rows / 3, rows / 2, rows / 2 + 3, rows - 1}) {
        if (mirror >= rows) continue;
        std::vector<float> starts = StartsOf(rows, static_cast<std::uint32_t>(rows * 31 + mirror));
        for (std::int32_t y = mirror + 1; y < rows && 2 * mirror - y >= 0; ++y) {
          starts[static_cast<std::size_t>(y)] = starts[static_cast<std::size_t>(2 * mirror - y)];
        }
        if (!(InLanes(starts, dither, 0x123457, way, mirror) ==
              PixelByPixel(starts, dither, 0x123457))) {
          if (differing++ == 0) {
            ADD_FAILURE() << way << ": " << rows << " rows mirrored about row " << mirror;
          }
        }
      }
    }
    EXPECT_EQ(differing, 0) << way;
  }
}

TEST(ColumnLanes, ThePortableKernelRunsEverywhereAndTheFastestRunsHere) {
  EXPECT_TRUE(LaneKernelRuns(LaneKernel::kPortable));
  EXPECT_TRUE(LaneKernelRuns(FastestLaneKernel()));
}

// The colour of a dithered level and its row's draws with the sum taken in
// singles alone, the jitter rounded to single first: near a half it can
// round the other way than the shading's sum in doubles.
std::uint8_t ColourFromSingleSum(float level, std::int32_t draws) {
  const auto noise_step = static_cast<float>(shading::kNoiseStep);
  const float sum = static_cast<float>(draws) * noise_step + level;
  const float rounded = std::min(15.0f, std::max(0.0f, RoundSmallSingle(sum)));
  return static_cast<std::uint8_t>(rounded);
}

std::uint8_t ShadingColour(float level, std::int32_t draws) {
  const double sum = static_cast<double>(draws) * shading::kNoiseStep + level;
  const float rounded = std::min(15.0f, std::max(0.0f, RoundSmallSingle(static_cast<float>(sum))));
  return static_cast<std::uint8_t>(rounded);
}

struct NearHalves {
  std::vector<float> starts;
  int parted = 0;  // rows where the sum in singles alone gives another colour
};

// The first single from which a row's level, with the row's jitter, lands
// next to `half`, walked from there by up to `steps` units each way to a
// level where the sum in singles alone parts from the shading; nullopt
// when none does.
std::optional<float> StartParting(double half, float offset, std::int32_t draws, int steps,
                                  float& aimed) {
  const double jitter = static_cast<double>(draws) * shading::kNoiseStep;
  aimed = static_cast<float>(((half - jitter - offset) / 7.5 - 1.0) / 3.0);
  float up = aimed;
  float down = aimed;
  for (int step = 0; step < 2 * steps; ++step) {
    float& candidate = step % 2 == 0 ? up : down;
    candidate = std::nextafter(candidate, step % 2 == 0 ? 1.0f : -1.0f);
    const float level = (3.0f * candidate + 1.0f) * 7.5f + offset;
    if (ColourFromSingleSum(level, draws) != ShadingColour(level, draws)) return candidate;
  }
  return std::nullopt;
}

// First singles whose levels, with their rows' jitter, land next to a half,
// where the rounding of the sum decides the colour. The sum in singles
// alone parts from the shading only where the rounded jitter makes the sum
// a tie in singles that the exact sum is not, which depends on the row's
// draws and the half's binade: each row takes the first of the halves above
// 0, 2, .. 14 where that happens, if any, else lands next to one of them or
// next to -0.5 or 15.5 at the clamps.
NearHalves StartsNearHalves(std::int32_t rows, std::uint32_t state, const float dither[2]) {
  NearHalves near;
  RandomState random{state};
  for (std::int32_t y = 0; y < rows; ++y) {
    const auto k1 = static_cast<std::int32_t>((NextRandom(random), random.value));
    const auto k2 = static_cast<std::int32_t>((NextRandom(random), random.value));
    const float offset = dither[y & 1];
    float aimed = 0.0f;
    std::optional<float> parting;
    for (int n = 0; n <= 14 && !parting; n += 2) {
      parting = StartParting(n + 0.5, offset, k1 - k2, 64, aimed);
    }
    if (parting) {
      near.starts.push_back(*parting);
      ++near.parted;
      continue;
    }
    const double halves[3] = {2.0 * (y % 8) + 0.5, -0.5, 15.5};
    StartParting(halves[y % 11 == 0 ? 1 + y % 2 : 0], offset, k1 - k2, 0, aimed);
    near.starts.push_back(aimed);
  }
  return near;
}

TEST(ColumnLanes, ShadeLevelsNextToAHalfAsPixelByPixel) {
  const float dither_sets[2][2] = {{-0.125f, 0.125f}, {0.375f, -0.375f}};
  for (const Way way : WaysHere()) {
    int parted = 0;
    for (std::uint32_t state : {0x050000u, 0xABCDEFu, 0x000001u}) {
      for (const auto& dither : dither_sets) {
        for (std::int32_t rows : {201, 480, 13}) {
          const NearHalves near = StartsNearHalves(rows, state, dither);
          parted += near.parted;
          EXPECT_EQ(InLanes(near.starts, dither, state, way),
                    PixelByPixel(near.starts, dither, state))
              << way << ", " << rows << " rows from state " << state;
        }
      }
    }
    // The fixture holds the rows it is there for.
    EXPECT_GT(parted, 50);
  }
}

// A bad level in a whole vector of rows, in the last rows of a column that
// fills no whole vector, and in the very last row.
TEST(ColumnLanes, RefuseALevelThatIsNotFiniteAndChangeNothing) {
  const float dither[2] = {-0.125f, 0.125f};
  for (const Way way : WaysHere()) {
    for (std::size_t bad_row : {0u, 150u, 197u, 200u}) {
      for (float bad :
           {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        std::vector<float> starts = StartsOf(201, 7);
        starts[bad_row] = bad;
        const EntryTable table(starts);
        RandomState random{0x050000};
        ShadeValues shade;
        shade.s = 2.5f;
        std::vector<std::uint8_t> colours(201, 0xEE);
        EXPECT_FALSE(ShadeInLanes(table, 201, dither, way, random, shade, colours.data()))
            << way << ", row " << bad_row << ", " << bad;
        EXPECT_EQ(random.value, 0x050000u);
        EXPECT_EQ(shade.s, 2.5f);
      }
    }
  }
}

}  // namespace
}  // namespace ripple::testing
