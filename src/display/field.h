#pragma once

namespace ripple {

struct DisplayState;

// The wave at distance r from the source for the current image: amplitude,
// phase, and the two components FieldSin and FieldCos.
void ComputeFieldSample(DisplayState& display, double r);

}  // namespace ripple
