#include "display/trace.h"

#include "display/display_state.h"
#include "services/draw.h"
#include "services/numeric.h"

namespace ripple {

namespace {

constexpr double kTraceScale = 29.0;
constexpr std::int16_t kEnvelopeColour = 0;
constexpr std::int16_t kCurveColour = 15;

}  // namespace

void DrawTraceColumn(ScreenState& screen, DisplayState& display) {
  TraceValues& trace = display.trace;
  const FieldSample& f = display.field;
  const std::int16_t baseline = display.scene.trace_baseline;
  const auto column = static_cast<float>(display.x);

  trace.m = RoundToSingle(SquareRoot(static_cast<Extended>(f.field_sin) * f.field_sin +
                                     static_cast<Extended>(f.field_cos) * f.field_cos) *
                          kTraceScale);
  DrawLine(screen, column, RoundToSingle(static_cast<Extended>(baseline) - trace.m), column,
           RoundToSingle(static_cast<Extended>(baseline) + trace.m), kEnvelopeColour);

  // 29 x FieldCos is exact in extended and goes straight to the integer:
  // a detour through double could land on a half and round the other way.
  trace.v = RoundToInt16(Extended{29.0} * f.field_cos);
  if (display.x == 0) trace.previous_v = trace.v;
  const auto from_row = static_cast<std::int16_t>(baseline - trace.previous_v);
  const auto to_row = static_cast<std::int16_t>(baseline - trace.v);
  DrawLine(screen, static_cast<float>(display.x - 1), static_cast<float>(from_row), column,
           static_cast<float>(to_row), kCurveColour);
  trace.previous_v = trace.v;
}

}  // namespace ripple
