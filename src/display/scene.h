#pragma once

namespace ripple {

struct Machine;

// Fixes the scene constants, selects the graphics mode and turns the sixteen
// colours into a ramp of greys, printing each grey value as it goes.
void SetUpScene(Machine& machine);

}  // namespace ripple
