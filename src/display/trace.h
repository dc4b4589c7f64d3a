#pragma once

namespace ripple {

struct DisplayState;
struct ScreenState;

// One column of the cross-section under the field: the envelope bar in
// white, then the curve segment from the previous column in the darkest grey.
void DrawTraceColumn(ScreenState& screen, DisplayState& display);

}  // namespace ripple
