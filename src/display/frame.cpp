#include "display/frame.h"

#include "display/field.h"
#include "display/machine.h"
#include "display/shading.h"
#include "services/draw.h"
#include "services/key_string.h"
#include "services/keyboard.h"
#include "services/numeric.h"
#include "services/presenter.h"
#include "services/text.h"

namespace ripple {

namespace {

// Code page 437: 0xAE and 0xAF are the guillemets.
constexpr const char* kNextImageCaption = "Image suivante: appuyez sur \xAE A \xAF.";
constexpr const char* kQuitCaption = "Pour quitter, appuyez sur \xAE Echap \xAF.";

constexpr std::int16_t kBackgroundColour = 6;
constexpr std::int16_t kCaptionBoxColour = 0;

void DrawCaptions(Machine& machine) {
  const DisplayState& d = machine.display;
  FillBox(machine.screen, 0, 0, 639, 479, kBackgroundColour);
  FillBox(machine.screen, 0, 430, 300, 479, kCaptionBoxColour);
  SetTextCursor(machine.cursor, 28, 2);
  PrintString(machine.Text(), "Image No.");
  PrintInteger(machine.Text(), d.frame_index);
  PrintString(machine.Text(), "/");
  PrintInteger(machine.Text(), d.scene.frame_count);
  EndLine(machine.Text());
  SetTextCursor(machine.cursor, 29, 2);
  PrintString(machine.Text(), kNextImageCaption);
  SetTextCursor(machine.cursor, 30, 2);
  PrintString(machine.Text(), kQuitCaption);
}

}  // namespace

void DrawFrame(Machine& machine) {
  DisplayState& d = machine.display;
  const SceneConstants& scene = d.scene;
  DrawCaptions(machine);
  d.frame_phase =
      RoundToDouble(static_cast<Extended>(d.frame_index) / scene.frame_count * 2.0 * scene.pi);

  const std::int32_t right = scene.field_right;
  for (d.x = 0; d.x <= right; ++d.x) {
    d.dx = static_cast<double>(d.x - scene.source_x);
    d.dx2 = RoundToDouble(static_cast<Extended>(d.dx) * d.dx);
    const std::int32_t bottom = scene.field_bottom;
    for (d.y = 0; d.y <= bottom; ++d.y) {
      const auto dy = static_cast<double>(d.y - scene.source_y);
      const double r = RoundToDouble(SquareRoot(static_cast<Extended>(dy) * dy + d.dx2));
      ComputeFieldSample(d, r);
      ShadePixel(machine);
    }
    machine.platform.presenter.ColumnDrawn(machine.screen, d.x);
    if (StringLength(PollKey(machine.platform.keys, machine.platform.redirected_input)) != 0) {
      return;
    }
  }
}

}  // namespace ripple
