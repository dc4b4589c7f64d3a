// The worked values of the wave display: the field model, the shading and
// the cross-section trace of the first image.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "display/field.h"
#include "display/run_display.h"
#include "display/scene.h"
#include "display/shading.h"
#include "fake_platform.h"
#include "services/bit_cast.h"
#include "services/numeric.h"

namespace ripple::testing {
namespace {

class Wave : public ::testing::Test {
 protected:
  Wave() { SetUpScene(*fake); }

  const FieldSample& SampleAt(int x, int y) {
    const double dx = x - 50;
    const double dy = y - 100;
    ComputeFieldSample(fake->display, DistanceToSource(dy, dx * dx));
    return fake->display.field;
  }

  FakeMachine fake;
};

TEST_F(Wave, SceneConstantsAreDerivedAtSetUp) {
  const SceneConstants& scene = fake->display.scene;
  EXPECT_EQ(scene.source_y, 100);
  EXPECT_EQ(scene.trace_baseline, 259);
  EXPECT_EQ(BitCast<std::uint64_t>(scene.pi), 0x400921FB54442D18u);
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

// The first pixel's values lie far from every point where the 64-bit
// intermediates and a plain double evaluation would round apart, so each
// stored value is the double evaluation of its formula, exactly (FieldCos
// and FieldSin as the correctly rounded cosine and sine give them); and
// each rounds to the worked decimals.
TEST_F(Wave, FirstPixelOfImageZero) {
  const FieldSample& f = SampleAt(0, 0);
  const double r = std::sqrt(12500.0);
  const double t = r / 32.0;
  const double frac = t - 3.0;
  const double amplitude = 32.0 / (2.0 * r);
  const double w = 2.0 * fake->display.scene.pi * frac;
  EXPECT_EQ(f.r, r);
  EXPECT_EQ(f.t, t);
  EXPECT_EQ(f.n, 3);
  EXPECT_EQ(f.frac, frac);
  EXPECT_EQ(f.amplitude, amplitude);
  EXPECT_EQ(f.w, w);
  EXPECT_EQ(f.field_cos, -0x1.24de183a45e1dp-3);
  EXPECT_EQ(f.field_sin, 0x1.69f420b026137p-8);
  const double worked[] = {111.8034, 3.4939, 0.4939, 0.1431, 3.1030, -0.1430, 0.0055};
  const double stored[] = {f.r, f.t, f.frac, f.amplitude, f.w, f.field_cos, f.field_sin};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(stored[k], worked[k], 0.5e-4) << k;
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

// T is the distance over the wavelength rounded once to double, N its
// nearest whole number and Frac the difference, as the extended statements
// give them, whether the wavelength is the power of two the scene has
// (which divides exactly), another power of two, or none: distances of
// every kind, halves, and the extremes where a product with the reciprocal
// would no longer be exact. Where the statements fail (T beyond 16 bits)
// the terms fail too.
TEST(ComputeDistanceTerms, TNAndFracAreTheExtendedValues) {
  std::vector<double> distances = {
      0.0,   -0.0,  1.0,      std::sqrt(2.0), 16.0,    16.5,     639.999,   1e-300, 0x1p-1074,
      1e300, -3.25, 0x1p-899, 0x1p-901,       0x1p900, 0x1p901,  0x1p-1000, 0.5,    1.5,
      2.5,   -0.5,  -1.5,     32767.4,        32767.5, -32768.5, 0x1p51,    0x1p52};
  std::mt19937_64 generator(34);
  std::uniform_real_distribution<double> spread(0.0, 700.0);
  for (int k = 0; k < 2000; ++k) distances.push_back(spread(generator));
  for (const double wavelength :
       {32.0, 1.0, 0.125, 0x1p100, 0x1p101, 0x1p-100, 0x1p-101, 24.0, 33.0, -32.0, 1e-30}) {
    SceneConstants scene;
    scene.wavelength = wavelength;
    std::vector<double> scaled = distances;
    for (const double r : distances) scaled.push_back(r * std::fabs(wavelength));
    for (const double r : scaled) {
      SCOPED_TRACE(::testing::Message() << "r " << r << ", wavelength " << wavelength);
      double t = 0.0;
      std::int16_t n = 0;
      double frac = 0.0;
      bool fails = false;
      try {
        t = RoundToDouble(static_cast<Extended>(r) / wavelength);
        n = RoundToInt16(t);
        frac = RoundToDouble(static_cast<Extended>(t) - n);
      } catch (const std::exception&) {
        fails = true;
      }
      FieldSample f;
      try {
        ComputeDistanceTerms(scene, r, f);
      } catch (const std::exception&) {
        // The amplitude may fail where these did not (a zero distance
        // with a negative wavelength): the three are stored before it.
        if (fails) continue;
      }
      ASSERT_FALSE(fails);
      EXPECT_EQ(BitCast<std::uint64_t>(f.t), BitCast<std::uint64_t>(t));
      EXPECT_EQ(f.n, n);
      EXPECT_EQ(BitCast<std::uint64_t>(f.frac), BitCast<std::uint64_t>(frac));
    }
  }
}

// The first three pixels from the start of the program, with random
// numbers 1 to 6: the four single-precision level steps, the candidate of
// each pixel's dither offset, and the jitter sum of the first two draws
// of each, rounded once to single (the products and their difference are
// exact in double) — and the worked decimals, to their four places.
// The first single of the shading, found from a double cosine wherever
// that settles it, against the extended evaluation: at random phases and
// amplitudes, and where the value lies on or next to a midpoint between
// two singles, which the double alone cannot settle.
TEST(ShadeStartAt, IsTheSingleOfTheExtendedFieldCos) {
  std::vector<std::pair<double, double>> cases;  // w, Amplitude
  std::mt19937_64 generator(20261224);
  std::uniform_real_distribution<double> phase(-8.0, 8.0);
  std::uniform_real_distribution<double> amplitude(1e-3, 2.0);
  for (int k = 0; k < 20000; ++k) cases.emplace_back(phase(generator), amplitude(generator));
  for (const double w : {0.3, 1.0, 2.5, -3.1, 6.0}) {
    const double c = std::cos(w);
    const float near = static_cast<float>(0.37 * c);
    const double midpoint =
        0.5 * (static_cast<double>(near) + std::nextafter(near, 2.0f * std::fabs(near)));
    double a = midpoint / c;
    for (int step = 0; step < 4; ++step) a = std::nextafter(a, 0.0);
    for (int step = 0; step < 9; ++step, a = std::nextafter(a, 4.0)) cases.emplace_back(w, a);
  }
  cases.emplace_back(1.0, 0.0);     // a zero
  cases.emplace_back(1.0, 1e300);   // beyond any single
  cases.emplace_back(1.5, 1e-300);  // below any single
  for (const auto& [w, a] : cases) {
    EXPECT_EQ(BitCast<std::uint32_t>(ShadeStartAt(w, a)),
              BitCast<std::uint32_t>(ShadeStart(FieldCosAt(w, a))))
        << "w " << w << ", amplitude " << a;
  }
}

TEST_F(Wave, ShadingOfTheFirstThreePixels) {
  const float randoms[6] = {0.705547511577606201171875f, 0.53342401981353759765625f,
                            0.579518616199493408203125f, 0.2895624637603759765625f,
                            0.301948010921478271484375f, 0.77474009990692138671875f};
  const double worked_levels[] = {10.7175, 10.6718, 10.5276};
  const double worked_jitters[] = {0.0516, 0.0870, -0.1418};
  const float offsets[] = {-0.125f, 0.125f, -0.125f};
  const int colours[] = {11, 11, 10};
  DisplayState& d = fake->display;
  d.x = 0;
  for (int y = 0; y < 3; ++y) {
    d.y = y;
    const double field_cos = SampleAt(0, y).field_cos;
    ShadePixel(*fake);
    float level = static_cast<float>(-field_cos);
    level = 3.0f * level;
    level = level + 1.0f;
    level = level * 7.5f;
    const float chosen = level + offsets[y];
    const double r1 = randoms[2 * y];
    const double r2 = randoms[2 * y + 1];
    const float jittered = static_cast<float>(r1 * 0.3f - r2 * 0.3f + chosen);
    EXPECT_EQ(d.shade.candidates[y % 2 == 0 ? 1 : 2], chosen) << y;
    EXPECT_EQ(d.shade.shade_level, jittered) << y;
    EXPECT_EQ(d.shade.colour, colours[y]);
    EXPECT_EQ(fake->screen.surface[static_cast<std::size_t>(y * 640)], colours[y]);
    EXPECT_NEAR(level, worked_levels[y], 0.5e-4) << y;
    EXPECT_NEAR(jittered - chosen, worked_jitters[y], 0.5e-4) << y;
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
