// The shading in single and double arithmetic against the statement by
// statement extended evaluation it stands for.
#include "display/shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "display/field_table.h"
#include "display/frame.h"
#include "display/scene.h"
#include "error_of.h"
#include "fake_platform.h"
#include "services/bit_cast.h"
#include "services/runtime_error.h"

namespace ripple::testing {
namespace {

// Every step rounded from the extended format, as the shading is stated.
ShadeValues ReferenceShading(double field_cos, std::int32_t x, std::int32_t y,
                             RandomState& random) {
  constexpr float kOffsets[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
  ShadeValues shade;
  shade.s = RoundToSingle(-static_cast<Extended>(field_cos));
  shade.s = RoundToSingle(3.0f * static_cast<Extended>(shade.s));
  shade.s = RoundToSingle(static_cast<Extended>(shade.s) + 1.0f);
  shade.shade_level = RoundToSingle(static_cast<Extended>(shade.s) * 7.5f);
  for (int k = 0; k < 4; ++k) {
    shade.candidates[k] = RoundToSingle(static_cast<Extended>(shade.shade_level) + kOffsets[k]);
  }
  const bool x_odd = x % 2 != 0;
  const bool y_odd = y % 2 != 0;
  const int choice = x_odd ? (y_odd ? 0 : 3) : (y_odd ? 2 : 1);
  shade.shade_level = shade.candidates[choice];
  const float r1 = NextRandom(random);
  const float r2 = NextRandom(random);
  shade.shade_level = RoundToSingle(static_cast<Extended>(r1) * 0.3f -
                                    static_cast<Extended>(r2) * 0.3f + shade.shade_level);
  if (shade.shade_level > 15.0f) shade.shade_level = 15.0f;
  if (shade.shade_level < 0.0f) shade.shade_level = 0.0f;
  shade.colour = RoundToInt16(shade.shade_level);
  return shade;
}

std::vector<std::uint32_t> ShadeBits(const ShadeValues& shade) {
  std::vector<std::uint32_t> bits;
  for (float value : {shade.s, shade.shade_level, shade.candidates[0], shade.candidates[1],
                      shade.candidates[2], shade.candidates[3]}) {
    bits.push_back(BitCast<std::uint32_t>(value));
  }
  bits.push_back(static_cast<std::uint16_t>(shade.colour));
  return bits;
}

// A machine in the graphics mode; the pixels shaded lie off the source row,
// so no trace is drawn.
struct ShadingBench {
  ShadingBench() { SetUpScene(*fake); }

  // Shades one pixel both ways from the same generator state; false (and a
  // failure) when anything differs.
  bool Agree(double field_cos, std::int32_t x, std::int32_t y) {
    RandomState reference_random = fake->random;
    const ShadeValues expected = ReferenceShading(field_cos, x, y, reference_random);
    fake->display.x = x;
    fake->display.y = y;
    fake->display.field.field_cos = field_cos;
    ShadePixel(*fake);
    const ShadeValues& actual = fake->display.shade;
    const std::uint8_t pixel = fake->screen.surface[static_cast<std::size_t>(y * 640 + x)];
    const bool same = ShadeBits(actual) == ShadeBits(expected) &&
                      fake->random.value == reference_random.value && pixel == expected.colour;
    EXPECT_TRUE(same) << "FieldCos " << std::hexfloat << field_cos << " at (" << x << ", " << y
                      << "): level " << actual.shade_level << " against " << expected.shade_level;
    return same;
  }

  FakeMachine fake;
};

TEST(ShadePixel, AgreesWithTheExtendedEvaluationForEveryFieldValueOfEveryImage) {
  ShadingBench bench;
  // Every FieldCos that any pixel of any image takes, at all four parities,
  // the generator running on throughout.
  Machine& machine = *bench.fake;
  std::vector<double> values;
  for (std::int16_t frame = 0; frame <= 16; ++frame) {
    machine.display.frame_index = frame;
    machine.display.frame_phase =
        RoundToDouble(static_cast<Extended>(frame) / 16 * 2.0 * machine.display.scene.pi);
    const FrameFieldTable* table = PrepareFrameTable(machine.display, machine.caches);
    ASSERT_NE(table, nullptr);
    for (std::size_t e = 0; e < table->shade_start.size(); ++e) {
      values.push_back(FieldCosOfEntry(machine.caches.tables, machine.display.scene,
                                       machine.display.frame_phase, e));
    }
  }
  long disagreements = 0;
  for (double value : values) {
    for (std::int32_t k = 0; k < 4; ++k) {
      if (!bench.Agree(value, 10 + k % 2, 2 + k / 2) && ++disagreements == 5) return;
    }
  }
}

TEST(ShadePixel, AgreesWithTheExtendedEvaluationAtTheEdgesOfItsRange) {
  ShadingBench bench;
  const double third = 1.0 / 3.0;
  const double values[] = {
      0.0, -0.0, third, -third, std::nextafter(third, 1.0), 0.3412, -0.3412, 2.0, -2.0,
      // Levels whose jittered sum lies near 16 or -16 in magnitude.
      -0.2444, -0.24444444444444444, 0.37777777777777777, 0.3778,
      // Levels within a few units of 2^-27 of the dither offsets.
      (1.0 - 0.125 / 7.5) / 3.0, (1.0 + 0.125 / 7.5) / 3.0, (1.0 - 0.375 / 7.5) / 3.0, 1e-30,
      -1e-30, std::numeric_limits<double>::denorm_min(), 1e37, -1e37};
  for (double value : values) {
    // Many generator states for each value, so the jitter takes both signs.
    for (int k = 0; k < 4000; ++k) {
      if (!bench.Agree(value, 20 + k % 2, 4 + (k / 2) % 2)) break;
    }
  }
}

TEST(ShadePixel, RefusesTheFieldValuesTheExtendedEvaluationRefuses) {
  // 1e39 is beyond the singles at once; 1e38 only once it is multiplied by
  // 7.5; a NaN is an invalid operation.
  for (double value : {1e39, -1e39, 1e38, -1e38, std::numeric_limits<double>::quiet_NaN()}) {
    ShadingBench bench;
    RandomState random;
    EXPECT_EQ(ErrorOf([&] { ReferenceShading(value, 0, 0, random); }), ErrorCode::kOverflow);
    bench.fake->display.y = 0;
    bench.fake->display.field.field_cos = value;
    EXPECT_EQ(ErrorOf([&] { ShadePixel(*bench.fake); }), ErrorCode::kOverflow) << value;
  }
}

}  // namespace
}  // namespace ripple::testing
