#pragma once

namespace ripple {

struct DisplayState;

// The distance of a pixel from the source, as the frame loop forms it: the
// product dy * dy first, dx^2 added, the root taken with extended
// intermediates and stored as a double.
double DistanceToSource(double dy, double dx2);

// The wave at distance r from the source for the current image: amplitude,
// phase, and the two components FieldSin and FieldCos.
void ComputeFieldSample(DisplayState& display, double r);

}  // namespace ripple
