/*
 * Colours and plots one pixel from the position and field sample already in the display state.
 */
#include "display/shading.h"

#include "display/machine.h"
#include "display/trace.h"
#include "services/draw.h"

namespace ripple {

void ShadePixel(Machine& machine) {
  DisplayState& d = machine.display;
  const std::int16_t colour =
      ShadeColour(d.shade, machine.random, d.field.field_cos, DitherOffset(d.x, d.y));
  SetPixel(machine.screen, static_cast<float>(d.x), static_cast<float>(d.y), colour);
  // The trace reads this pixel's sample, still in d.field.
  if (d.y == d.scene.source_y) DrawTraceColumn(machine.screen, d);
}

}  // namespace ripple
