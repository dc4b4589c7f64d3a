#include "display/trace.h"

#include <algorithm>
#include <cmath>

#include "display/display_state.h"
#include "services/bit_cast.h"
#include "services/draw.h"
#include "services/numeric.h"

namespace ripple {

namespace {

constexpr double kTraceScale = 29.0;
constexpr std::int16_t kEnvelopeColour = 0;
constexpr std::int16_t kCurveColour = 15;

}  // namespace

// The values are worked out where DrawTraceColumn has always worked them
// out, between the two lines, so that a value that cannot be rounded stops
// the program with the envelope already drawn.
namespace {

// Whether `kept` holds the values of this sample under this baseline.
bool KeptFor(const KeptTraceColumn& kept, const FieldSample& f, std::int16_t baseline) {
  return kept.known && kept.baseline == baseline &&
         BitCast<std::uint64_t>(kept.field_sin) == BitCast<std::uint64_t>(f.field_sin) &&
         BitCast<std::uint64_t>(kept.field_cos) == BitCast<std::uint64_t>(f.field_cos);
}

// The first row of the curve from the previous column's value to `v`.
std::int16_t CurveRow(std::int16_t baseline, std::int16_t v) {
  return static_cast<std::int16_t>(baseline - v);
}

}  // namespace

void DrawTraceColumn(ScreenState& screen, DisplayState& display, KeptTraceColumn& kept) {
  TraceValues& trace = display.trace;
  const FieldSample& f = display.field;
  const std::int16_t baseline = display.scene.trace_baseline;

  const bool known = KeptFor(kept, f, baseline);
  if (!known) {
    kept.known = false;
    kept.m = RoundToSingle(SquareRoot(static_cast<Extended>(f.field_sin) * f.field_sin +
                                      static_cast<Extended>(f.field_cos) * f.field_cos) *
                           kTraceScale);
    kept.top = RoundToSingle(static_cast<Extended>(baseline) - kept.m);
    kept.bottom = RoundToSingle(static_cast<Extended>(baseline) + kept.m);
    // Rounded to rows where the line would round them, after the mode's
    // check: a bar end that cannot be rounded stops the program there.
    RequireGraphicsMode(screen);
    kept.top_row = ToPixelCoordinate(kept.top);
    kept.bottom_row = ToPixelCoordinate(kept.bottom);
  }
  trace.m = kept.m;
  const auto x = static_cast<std::int16_t>(display.x);
  DrawNarrowLineBetween(screen, x, kept.top_row, x, kept.bottom_row, kEnvelopeColour);

  if (!known) {
    // 29 x FieldCos is exact in extended and goes straight to the integer:
    // a detour through double could land on a half and round the other way.
    kept.v = RoundToInt16(Extended{29.0} * f.field_cos);
    kept.field_sin = f.field_sin;
    kept.field_cos = f.field_cos;
    kept.baseline = baseline;
    kept.known = true;
  }
  trace.v = kept.v;
  if (display.x == 0) trace.previous_v = trace.v;
  const std::int16_t from_row = CurveRow(baseline, trace.previous_v);
  const std::int16_t to_row = CurveRow(baseline, trace.v);
  // Whole numbers of 16 bits, which the line takes as they are.
  DrawNarrowLineBetween(screen, static_cast<std::int16_t>(display.x - 1), from_row, x, to_row,
                        kCurveColour);
  trace.previous_v = trace.v;
}

// The bar's top is the baseline less 29 x sqrt(sin^2 + cos^2), each step
// rounded to single, and its pixel row is the nearest whole number: above
// `row` only if the exact value, widened for those roundings, is more
// than half a row above it. The curve's ends are the baseline less whole
// numbers: the previous value, and 29 x cos rounded, which is at most
// 29 x |cos| + 1/2.
bool TraceStaysBelow(const DisplayState& display, const FieldSample& source_row, std::int32_t row) {
  const double room = static_cast<double>(display.scene.trace_baseline) - row;
  const double s = source_row.field_sin;
  const double c = source_row.field_cos;
  // 29 x sqrt(s^2 + c^2) x (1 + 2^-20) + 2^-10 below room - 1/2, as squares
  // of the two positive sides: the wider factor 1 + 2^-18 covers the
  // square of 1 + 2^-20 and the roundings of these few double operations.
  const double limit = room - 0.5 - 0x1p-10;
  const double bar_squared = kTraceScale * kTraceScale * (s * s + c * c) * (1.0 + 0x1p-18);
  const bool bar_below = limit > 0.0 && bar_squared < limit * limit;
  const bool curve_below = kTraceScale * std::fabs(c) < room - 0.5 &&
                           (display.x == 0 || display.trace.previous_v < room);
  return bar_below && curve_below;
}

// Each line keeps to the rows between its two ends, whatever of it the
// screen clips: the bar's two rows, and the curve's, from the previous
// column's value (its own in the first column) to this one's.
bool TraceStaysBelow(const DisplayState& display, const FieldSample& source_row, std::int32_t row,
                     const KeptTraceColumn& kept) {
  const std::int16_t baseline = display.scene.trace_baseline;
  if (!KeptFor(kept, source_row, baseline)) return TraceStaysBelow(display, source_row, row);
  const std::int16_t previous_v = display.x == 0 ? kept.v : display.trace.previous_v;
  const int highest = std::min({static_cast<int>(kept.top_row), static_cast<int>(kept.bottom_row),
                                static_cast<int>(CurveRow(baseline, previous_v)),
                                static_cast<int>(CurveRow(baseline, kept.v))});
  return highest > row;
}

void DrawTraceColumn(ScreenState& screen, DisplayState& display) {
  KeptTraceColumn worked_out;
  DrawTraceColumn(screen, display, worked_out);
}

}  // namespace ripple
