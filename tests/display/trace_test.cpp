// The trace of a column drawn from values kept from an earlier drawing
// against the trace worked out afresh.
#include "display/trace.h"

#include <gtest/gtest.h>

#include <memory>

#include "display/scene.h"
#include "fake_platform.h"
#include "services/bit_cast.h"
#include "services/runtime_error.h"

namespace ripple::testing {
namespace {

struct Sample {
  double field_sin;
  double field_cos;
};

// Samples whose bars and curve rows differ: a small one, a negative one,
// one on a half of the curve's rounding (29 x 0.5 / 29), none at all, and
// one whose bar reaches up into the field.
constexpr Sample kSamples[] = {
    {0.25, 0.5}, {-0.6, -0.7}, {0.1, 14.5 / 29.0}, {0.0, 0.0}, {3.0, -4.0},
};

struct Drawn {
  std::vector<std::uint8_t> surface;
  std::uint32_t m_bits = 0;
  std::int16_t v = 0;
  std::int16_t previous_v = 0;
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

// Column 7 after column 6 of sample `before`, with or without kept values.
Drawn DrawColumnSeven(const Sample& before, const Sample& sample, KeptTraceColumn* kept) {
  FakeMachine fake;
  SetUpScene(*fake);
  DisplayState& d = fake->display;
  d.x = 6;
  d.field.field_sin = before.field_sin;
  d.field.field_cos = before.field_cos;
  DrawTraceColumn(fake->screen, d);
  d.x = 7;
  d.field.field_sin = sample.field_sin;
  d.field.field_cos = sample.field_cos;
  if (kept != nullptr) {
    DrawTraceColumn(fake->screen, d, *kept);
  } else {
    DrawTraceColumn(fake->screen, d);
  }
  return {std::vector<std::uint8_t>(fake->screen.surface.begin(), fake->screen.surface.end()),
          BitCast<std::uint32_t>(d.trace.m), d.trace.v, d.trace.previous_v};
}

TEST(KeptTrace, DrawsAColumnFromItsKeptValuesAsWorkedOutAfresh) {
  for (const Sample& sample : kSamples) {
    const Drawn afresh = DrawColumnSeven(kSamples[0], sample, nullptr);
    KeptTraceColumn kept;
    EXPECT_EQ(DrawColumnSeven(kSamples[0], sample, &kept), afresh);
    EXPECT_TRUE(kept.known);
    // Drawn again from what was kept, after another column than before.
    EXPECT_EQ(DrawColumnSeven(kSamples[1], sample, &kept),
              DrawColumnSeven(kSamples[1], sample, nullptr));
  }
}

TEST(KeptTrace, WorksTheValuesOutAgainForAnotherSampleOrBaseline) {
  for (const Sample& kept_for : kSamples) {
    for (const Sample& sample : kSamples) {
      KeptTraceColumn kept;
      DrawColumnSeven(kSamples[0], kept_for, &kept);
      EXPECT_EQ(DrawColumnSeven(kSamples[0], sample, &kept),
                DrawColumnSeven(kSamples[0], sample, nullptr));
    }
  }
  // The same sample under another baseline.
  KeptTraceColumn kept;
  DrawColumnSeven(kSamples[0], kSamples[0], &kept);
  kept.baseline = static_cast<std::int16_t>(kept.baseline + 1);
  const float kept_top = kept.top;
  DrawColumnSeven(kSamples[0], kSamples[0], &kept);
  EXPECT_EQ(kept.top, kept_top);
  EXPECT_EQ(kept.baseline, 259);
}

// Whether the trace of a column leaves the rows above it alone, against
// the rows it draws: exactly from kept values, and never wrongly without
// them. Column 0 (its curve starts at its own value) and column 7 after
// each sample, with the rows around the highest drawn.
TEST(KeptTrace, TellsExactlyWhetherTheTraceStaysBelowARow) {
  for (const std::int32_t column : {0, 7}) {
    for (const Sample& before : kSamples) {
      for (const Sample& sample : kSamples) {
        FakeMachine fake;
        SetUpScene(*fake);
        DisplayState& d = fake->display;
        if (column > 0) {
          d.x = column - 1;
          d.field.field_sin = before.field_sin;
          d.field.field_cos = before.field_cos;
          DrawTraceColumn(fake->screen, d);
        }
        d.x = column;
        d.field.field_sin = sample.field_sin;
        d.field.field_cos = sample.field_cos;
        KeptTraceColumn kept;
        {
          // Kept once, by a drawing of the same column thrown away.
          DisplayState scratch = d;
          auto screen = std::make_unique<ScreenState>(fake->screen);
          DrawTraceColumn(*screen, scratch, kept);
        }
        ASSERT_TRUE(kept.known);
        const DisplayState before_drawing = d;
        fake->screen.surface.fill(0x77);
        DrawTraceColumn(fake->screen, d);
        int highest = kScreenHeight;
        for (int y = kScreenHeight - 1; y >= 0; --y) {
          for (int x = 0; x < kScreenWidth; ++x) {
            if (fake->screen.surface[static_cast<std::size_t>(y * kScreenWidth + x)] != 0x77) {
              highest = y;
            }
          }
        }
        for (std::int32_t row = highest - 3; row <= highest + 3; ++row) {
          EXPECT_EQ(TraceStaysBelow(before_drawing, d.field, row, kept), highest > row)
              << "column " << column << ", row " << row << ", cos " << sample.field_cos;
          if (TraceStaysBelow(before_drawing, d.field, row)) {
            EXPECT_GT(highest, row);
          }
        }
      }
    }
  }
}

// 29 x 2000 does not fit the curve's 16-bit row: the program stops there,
// with the bar drawn, as it always has, and keeps nothing.
TEST(KeptTrace, AValueThatCannotBeRoundedStopsAfterTheBarAndKeepsNothing) {
  FakeMachine fake;
  SetUpScene(*fake);
  DisplayState& d = fake->display;
  d.x = 7;
  d.field.field_sin = 0.0;
  d.field.field_cos = 2000.0;
  KeptTraceColumn kept;
  EXPECT_THROW(DrawTraceColumn(fake->screen, d, kept), RuntimeError);
  EXPECT_FALSE(kept.known);
  // The bar runs down the whole screen, in the envelope colour, 0.
  EXPECT_EQ(fake->screen.surface[static_cast<std::size_t>(479 * kScreenWidth + 7)], 0);
  EXPECT_EQ(fake->screen.surface[static_cast<std::size_t>(7)], 0);
}

}  // namespace
}  // namespace ripple::testing
