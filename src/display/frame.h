#pragma once

namespace ripple {

struct Machine;

// Draws the image numbered FrameIndex: background, caption box and
// captions, then the field column by column with its trace. After each
// column the keyboard is polled once; a key stops the image there and is
// consumed.
void DrawFrame(Machine& machine);

}  // namespace ripple
