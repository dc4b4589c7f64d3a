/*
 * Sets the constants first, since the source row, trace baseline and grey ramp are computed from
 * them, then makes the worker pool, switches the mode and loads the palette.
 */
#include "display/scene.h"

#include <memory>

#include "display/machine.h"
#include "services/numeric.h"
#include "services/screen.h"
#include "services/text.h"

namespace ripple {

void SetUpScene(Machine& machine) {
  SceneConstants& scene = machine.display.scene;
  // The arctangent of 1 is a quarter of pi.
  scene.pi = RoundToDouble(Atan(1.0) * Extended{4.0});
  scene.wavelength = 32.0;
  scene.frame_count = 16;
  scene.field_right = 639;
  scene.field_bottom = 200;
  scene.source_x = 50;
  // The source row is half the field's height, halved in floating point
  // with a single-precision 2.0 and rounded like every conversion.
  scene.source_y = RoundToInt16(static_cast<Extended>(scene.field_bottom) / 2.0f);
  scene.trace_baseline = static_cast<std::int16_t>(scene.field_bottom + 59);
  scene.grey_top = 63;
  scene.grey_step = 4;
  // Making the pool starts no thread yet; its first StartEarly or Start does.
  machine.caches.workers = std::make_shared<WorkerPool>(
      WorkerPool::AllowedHelpers(machine.platform.processors, machine.platform.worker_threads),
      machine.platform.start_thread);

  SetScreenMode(machine.screen, machine.cursor, machine.platform.presenter, kGraphicsMode);

  // Runs from 63 for colour 0, the brightest, down to 3 for colour 15; the last subtraction leaves
  // -1, which is never written.
  std::int16_t grey = scene.grey_top;
  for (int k = 0; k < 16; ++k) {
    PrintInteger(machine.Text(), grey);
    EndLine(machine.Text());
    const auto level = static_cast<std::uint8_t>(grey);
    WriteDacEntry(machine.screen, static_cast<std::uint8_t>(k), level, level, level);
    grey = static_cast<std::int16_t>(grey - scene.grey_step);
  }
}

}  // namespace ripple
