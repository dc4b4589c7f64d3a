#include "display/frame.h"

#include "display/field.h"
#include "display/field_table.h"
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

void StartColumn(DisplayState& d) {
  d.dx = static_cast<double>(d.x - d.scene.source_x);
  d.dx2 = RoundToDouble(static_cast<Extended>(d.dx) * d.dx);
}

// The column is done: the presenter may look, then one poll; a key ends
// the image here and is consumed.
bool ColumnEndsImage(Machine& machine) {
  machine.platform.presenter.ColumnDrawn(machine.screen, machine.display.x);
  return StringLength(PollKey(machine.platform.keys, machine.platform.redirected_input)) != 0;
}

// Every pixel worked out from its distance, as the field model states it.
void DrawLiteralField(Machine& machine) {
  DisplayState& d = machine.display;
  const std::int32_t right = d.scene.field_right;
  for (d.x = 0; d.x <= right; ++d.x) {
    StartColumn(d);
    const std::int32_t bottom = d.scene.field_bottom;
    for (d.y = 0; d.y <= bottom; ++d.y) {
      const auto dy = static_cast<double>(d.y - d.scene.source_y);
      ComputeFieldSample(d, DistanceToSource(dy, d.dx2));
      ShadePixel(machine);
    }
    if (ColumnEndsImage(machine)) return;
  }
}

// The same pixels from the tables. The shading reads only FieldCos, so
// that is all a pixel stores; the trace reads the whole sample of the
// source row, and the whole sample of the bottom row is what the field
// holds whenever a column ends, so those two are loaded whole.
void DrawTabulatedField(Machine& machine, const FrameFieldTable& frame) {
  DisplayState& d = machine.display;
  const FieldTables& tables = d.tables;
  const double* field_cos = frame.field_cos.data();
  const std::int32_t source_y = d.scene.source_y;
  const std::int32_t right = d.scene.field_right;
  for (d.x = 0; d.x <= right; ++d.x) {
    StartColumn(d);
    const std::uint16_t* entry =
        &tables
             .entry_of_pixel[static_cast<std::size_t>(d.x) * static_cast<std::size_t>(tables.rows)];
    const std::int32_t bottom = d.scene.field_bottom;
    for (d.y = 0; d.y <= bottom; ++d.y) {
      d.field.field_cos = field_cos[entry[d.y]];
      if (d.y == source_y) LoadSourceRowSample(d.field, tables, frame, d.x);
      ShadePixel(machine);
    }
    LoadBottomRowSample(d.field, tables, frame, d.x);
    if (ColumnEndsImage(machine)) return;
  }
}

}  // namespace

void DrawFrame(Machine& machine) {
  DisplayState& d = machine.display;
  const SceneConstants& scene = d.scene;
  DrawCaptions(machine);
  d.frame_phase =
      RoundToDouble(static_cast<Extended>(d.frame_index) / scene.frame_count * 2.0 * scene.pi);

  const FrameFieldTable* frame =
      d.field_path == FieldPath::kTabulated ? PrepareFrameTable(d) : nullptr;
  if (frame != nullptr) {
    DrawTabulatedField(machine, *frame);
  } else {
    DrawLiteralField(machine);
  }
}

}  // namespace ripple
