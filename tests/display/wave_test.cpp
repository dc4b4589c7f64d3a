// The worked values of the wave display: the field model, the shading and
// the cross-section trace of the first image.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>

#include "display/field.h"
#include "display/run_display.h"
#include "display/scene.h"
#include "display/shading.h"
#include "fake_platform.h"
#include "services/numeric.h"

namespace ripple::testing {
namespace {

class Wave : public ::testing::Test {
 protected:
  Wave() { SetUpScene(*fake); }

  const FieldSample& SampleAt(int x, int y) {
    const double dx = x - 50;
    const double dy = y - 100;
    const double r = RoundToDouble(SquareRoot(static_cast<Extended>(dy) * dy + dx * dx));
    ComputeFieldSample(fake->display, r);
    return fake->display.field;
  }

  FakeMachine fake;
};

TEST_F(Wave, SceneConstantsAreDerivedAtSetUp) {
  const SceneConstants& scene = fake->display.scene;
  EXPECT_EQ(scene.source_y, 100);
  EXPECT_EQ(scene.trace_baseline, 259);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(scene.pi), 0x400921FB54442D18u);
  EXPECT_EQ(scene.wavelength, 32.0);
}

TEST_F(Wave, SetUpPrintsTheSixteenGreysAndWritesTheRamp) {
  for (int k = 0; k < 16; ++k) {
    const auto grey = static_cast<std::uint8_t>(63 - 4 * k);
    EXPECT_EQ(fake->screen.dac[static_cast<std::size_t>(k)], (DacEntry{grey, grey, grey})) << k;
    const std::string digits = std::to_string(63 - 4 * k);
    for (std::size_t c = 0; c < digits.size(); ++c) {
      EXPECT_EQ(fake->screen.cell_text[static_cast<std::size_t>(k * 80) + 1 + c], digits[c]);
    }
  }
  EXPECT_EQ(fake->screen.dac[16], (DacEntry{0, 0, 0}));
  EXPECT_EQ(fake->cursor.row, 17);
  EXPECT_EQ(fake->cursor.column, 1);
}

TEST_F(Wave, SetUpPrintsTheGreysToRedirectedOutput) {
  FakeMachine redirected;
  StringOutput output;
  redirected->platform.redirected_output = &output;
  SetUpScene(*redirected);
  std::string expected;
  for (int grey = 63; grey > 0; grey -= 4) {
    expected.append(1, ' ').append(std::to_string(grey)).append(" \r\n");
  }
  EXPECT_EQ(output.text(), expected);
}

TEST_F(Wave, FirstPixelOfImageZero) {
  const FieldSample& f = SampleAt(0, 0);
  EXPECT_NEAR(f.r, 111.8034, 1e-4);
  EXPECT_NEAR(f.t, 3.4939, 1e-4);
  EXPECT_EQ(f.n, 3);
  EXPECT_NEAR(f.frac, 0.4939, 1e-4);
  EXPECT_NEAR(f.amplitude, 0.1431, 1e-4);
  EXPECT_NEAR(f.w, 3.1030, 1e-4);
  EXPECT_NEAR(f.field_cos, -0.1430, 1e-4);
  EXPECT_NEAR(f.field_sin, 0.0055, 1e-4);
}

TEST_F(Wave, TheSourcePixelHasAmplitudeTwoExactly) {
  const FieldSample& f = SampleAt(50, 100);
  EXPECT_EQ(f.r, 0.0);
  EXPECT_EQ(f.x, 0.0);
  EXPECT_EQ(f.amplitude, 2.0);
  EXPECT_EQ(f.field_sin, 0.0);
  EXPECT_EQ(f.field_cos, 2.0);
}

TEST_F(Wave, TheAmplitudeRuleChangesStrictlyAfterSixteenPixels) {
  struct Case {
    int x, y;
    double amplitude;
    std::int16_t n;
    double frac;
  };
  const Case cases[] = {
      {66, 100, 1.0, 0, 0.5},  // r = 16: the near rule, and t = 0.5 rounds to 0
      {50, 84, 1.0, 0, 0.5},
      {98, 100, 32.0 / 96.0, 2, -0.5},  // t = 1.5 rounds to 2
      {58, 100, 2.0 / (0.25 + 1.0), 0, 0.25},
  };
  for (const Case& c : cases) {
    const FieldSample& f = SampleAt(c.x, c.y);
    EXPECT_DOUBLE_EQ(f.amplitude, c.amplitude) << c.x << "," << c.y;
    EXPECT_EQ(f.n, c.n);
    EXPECT_EQ(f.frac, c.frac);
  }
  const FieldSample& far = SampleAt(66, 101);
  EXPECT_NEAR(far.amplitude, 32.0 / (2.0 * std::sqrt(257.0)), 1e-15);
}

TEST_F(Wave, ShadingOfTheFirstThreePixels) {
  const double levels[] = {10.7175, 10.6718, 10.5276};
  const float offsets[] = {-0.125f, 0.125f, -0.125f};
  const double jitters[] = {0.0516, 0.0870, -0.1418};
  const int colours[] = {11, 11, 10};
  DisplayState& d = fake->display;
  d.x = 0;
  for (int y = 0; y < 3; ++y) {
    d.y = y;
    SampleAt(0, y);
    ShadePixel(*fake);
    const float chosen = d.shade.candidates[y % 2 == 0 ? 1 : 2];
    EXPECT_NEAR(chosen - offsets[y], levels[y], 1e-4) << y;
    EXPECT_NEAR(d.shade.shade_level - chosen, jitters[y], 1e-4) << y;
    EXPECT_EQ(d.shade.colour, colours[y]);
    EXPECT_EQ(fake->screen.surface[static_cast<std::size_t>(y * 640)], colours[y]);
  }
  EXPECT_EQ(fake->random.value, 12997982u) << "six random numbers drawn";
}

TEST_F(Wave, ZeroFieldGivesTheFourDitherLevels) {
  DisplayState& d = fake->display;
  d.field.field_cos = 0.0;
  d.x = 3;
  d.y = 4;
  ShadePixel(*fake);
  EXPECT_EQ(d.shade.candidates, (std::array<float, 4>{7.125f, 7.375f, 7.625f, 7.875f}));
  // (x odd, y even) takes +0.375; the jitter stays within 0.3 of it.
  EXPECT_NEAR(d.shade.shade_level, 7.875f, 0.3f);
}

// The first image drawn completely, for the trace.
class FirstImage : public ::testing::Test {
 protected:
  FirstImage() {
    fake.platform.KeepSnapshots();
    RunProgram(*fake);
  }
  // The rows of column x within the trace band that are not background.
  std::set<int> TraceRows(int x, int colour) const {
    std::set<int> rows;
    const auto& surface = fake.platform.snapshots().at(0);
    for (int y = 201; y <= 317; ++y) {
      if (surface[static_cast<std::size_t>(y * 640 + x)] == colour) rows.insert(y);
    }
    return rows;
  }
  std::set<int> Span(int from, int to) const {
    std::set<int> rows;
    for (int y = from; y <= to; ++y) rows.insert(y);
    return rows;
  }
  std::set<int> Union(std::set<int> a, const std::set<int>& b) const {
    a.insert(b.begin(), b.end());
    return a;
  }

  FakeMachine fake;
};

TEST_F(FirstImage, TraceColumnsMatchTheWorkedValues) {
  EXPECT_EQ(TraceRows(0, 15), (std::set<int>{268}));
  EXPECT_EQ(Union(TraceRows(0, 0), TraceRows(0, 15)), Span(250, 268));
  EXPECT_TRUE(TraceRows(1, 15).count(268));
  EXPECT_EQ(Union(TraceRows(1, 0), TraceRows(1, 15)), Span(250, 268));
  EXPECT_TRUE(TraceRows(50, 15).count(201));
  EXPECT_EQ(Union(TraceRows(50, 0), TraceRows(50, 15)), Span(201, 317));
  EXPECT_EQ(Union(TraceRows(639, 0), TraceRows(639, 15)), Span(258, 260));
  EXPECT_EQ(TraceRows(639, 15).size(), 1u);
}

TEST_F(FirstImage, TheCaptionBoxIsNeverOverdrawn) {
  const auto& surface = fake.platform.snapshots().at(0);
  for (int y = 318; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t pixel = surface[static_cast<std::size_t>(y * 640 + x)];
      const bool in_box = x <= 300 && y >= 430;
      if (!in_box) {
        ASSERT_EQ(pixel, 6) << x << "," << y;
      } else if (x < 8 || y < 432) {
        ASSERT_EQ(pixel, 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(fake->cursor.row, 30);
  EXPECT_EQ(fake->cursor.column, 38);
}

TEST(StoppedImage, AKeyInTheFirstColumnLeavesOneStripAndItsTrace) {
  FakeMachine fake;
  fake.platform.KeepSnapshots();
  fake.platform.TypeDuring(0, 0, {Char('x')});
  RunProgram(*fake);
  const auto& surface = fake.platform.snapshots().at(0);
  int shaded_in_column_0 = 0;
  for (int y = 0; y <= 200; ++y) {
    shaded_in_column_0 += surface[static_cast<std::size_t>(y * 640)] != 6;
    for (int x = 1; x < 640; ++x) ASSERT_EQ(surface[static_cast<std::size_t>(y * 640 + x)], 6);
  }
  EXPECT_GT(shaded_in_column_0, 100);
  EXPECT_EQ(surface[static_cast<std::size_t>(268 * 640)], 15);
  EXPECT_EQ(surface[static_cast<std::size_t>(268 * 640 + 1)], 6);
}

}  // namespace
}  // namespace ripple::testing
