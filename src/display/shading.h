#pragma once

namespace ripple {

struct Machine;

// Turns FieldCos of the pixel (x, y) into one of the sixteen greys, with a
// 2x2 ordered dither and a small random jitter, and plots it; on the
// source row it also draws that column of the cross-section trace.
void ShadePixel(Machine& machine);

}  // namespace ripple
