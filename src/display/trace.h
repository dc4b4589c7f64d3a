#pragma once

#include <cstdint>

namespace ripple {

struct DisplayState;
struct FieldSample;
struct KeptTraceColumn;
struct ScreenState;

// One column of the cross-section under the field: the envelope bar in
// white, then the curve segment from the previous column in the darkest grey.
void DrawTraceColumn(ScreenState& screen, DisplayState& display);

// The same, with the column's values read from `kept` when it holds them
// for this sample and baseline, else worked out and kept there: the
// square root and the roundings of the extended values cost more than
// the lines themselves.
void DrawTraceColumn(ScreenState& screen, DisplayState& display, KeptTraceColumn& kept);

// Whether the trace of column display.x, with `source_row` the sample it
// will be drawn from, certainly leaves rows 0 .. row alone. False when its
// values are not finite, or come near.
bool TraceStaysBelow(const DisplayState& display, const FieldSample& source_row, std::int32_t row);

// The same, exactly, from the rows `kept` holds when it holds them for this
// sample and baseline; else as above.
bool TraceStaysBelow(const DisplayState& display, const FieldSample& source_row, std::int32_t row,
                     const KeptTraceColumn& kept);

}  // namespace ripple
