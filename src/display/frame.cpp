#include "display/frame.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "display/captions.h"
#include "display/column_lanes.h"
#include "display/field.h"
#include "display/field_table.h"
#include "display/held_columns.h"
#include "display/machine.h"
#include "display/shading.h"
#include "display/trace.h"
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
  SetTextCursor(machine.cursor, kFirstCaptionRow, kCaptionColumn);
  PrintString(machine.Text(), "Image No.");
  PrintInteger(machine.Text(), d.frame_index);
  PrintString(machine.Text(), "/");
  PrintInteger(machine.Text(), d.scene.frame_count);
  EndLine(machine.Text());
  SetTextCursor(machine.cursor, kFirstCaptionRow + 1, kCaptionColumn);
  PrintString(machine.Text(), kNextImageCaption);
  SetTextCursor(machine.cursor, kFirstCaptionRow + 2, kCaptionColumn);
  PrintString(machine.Text(), kQuitCaption);
}

// dx is a whole number below 2^17 in magnitude (a column less a 16-bit
// source column), so its square is exact in double: the extended product
// rounded to double is the double product.
void StartColumn(DisplayState& d) {
  d.dx = static_cast<double>(d.x - d.scene.source_x);
  d.dx2 = d.dx * d.dx;
}

// The column is done: the presenter may look, then one poll; a key ends
// the image here and is consumed. Kept out of line with the poll's text,
// the one thing of a column that needs cleaning up if something fails
// (see DrawColumns).
[[gnu::noinline]] bool ColumnEndsImage(Machine& machine) {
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
// that is all a pixel looks up; the trace reads the whole sample of the
// source row, and the whole sample of the bottom row is what the field
// holds whenever a column ends, so those two are loaded whole.
//
// The pixel (x, y) of the field, passed to SetPixel as singles, is exactly
// the on-screen pixel (x, y), and DrawFrame takes this path only in the
// graphics mode: so each SetPixel is a plain store, and the text cells
// under the column are cleared once, before its pixels. The row counter,
// the generator and the shading values live in registers during a column
// and are stored back before anything outside the loop looks at them: the
// trace reads none of them, and a column always runs to its end.
// Kept out of line: folded into the column loop, its registers went to the
// rest of the loop and a column took a tenth longer.
[[gnu::noinline]] void DrawSequentialColumn(Machine& machine, const FrameFieldTable& frame,
                                            const float dither[2]) {
  DisplayState& d = machine.display;
  ScreenState& screen = machine.screen;
  const std::int32_t x = d.x;
  const std::uint16_t* entry =
      &machine.caches.tables.entry_of_pixel[PixelIndex(machine.caches.tables, x, 0)];
  const float* shade_start = frame.shade_start.data();
  const std::int32_t source_y = d.scene.source_y;
  RandomState random = machine.random;
  ShadeValues shade = d.shade;
  const std::int32_t bottom = d.scene.field_bottom;
  std::int32_t y = 0;
  for (; y <= bottom; ++y) {
    const std::int16_t colour =
        ShadeColourFromStart(shade, random, shade_start[entry[y]], dither[y & 1]);
    StorePixel(screen, x, y, ColourIndex(colour));
    if (y == source_y) {
      d.y = y;
      LoadSourceRowSample(d.field, machine.caches.tables, frame, x);
      DrawTraceColumn(screen, d);
    }
  }
  d.y = y;
  machine.random = random;
  d.shade = shade;
}

// The same column with its colours worked out all rows at once in lanes,
// and stored in order with the trace between the source row and the next,
// as the sequential loop stores them: straight to the screen, or into
// `held` when it is given and the trace stays below the field. The
// generator is left as after the column, and what its last pixel's shading
// values need goes to `last_pixel`. False, with nothing drawn and nothing
// more held, when the lanes refuse.
bool DrawColumnInLanes(Machine& machine, const FrameFieldTable& frame, const float dither[2],
                       LaneKernel kernel, KeptTraceColumn& kept_trace, HeldColumns* held,
                       LastPixelOfColumn& last_pixel) {
  DisplayState& d = machine.display;
  ScreenState& screen = machine.screen;
  const std::int32_t x = d.x;
  const std::int32_t rows = d.scene.field_bottom + 1;
  const std::int32_t source_y = d.scene.source_y;
  if (rows <= 0 || rows > kMaxLaneRows || source_y < 0 || source_y >= rows) return false;
  // Entries are numbered by the square of the distance: the rows below the
  // source mirror those above it.
  const ColumnStarts starts{
      &machine.caches.tables.entry_of_pixel[PixelIndex(machine.caches.tables, x, 0)],
      frame.shade_start.data(), source_y};
  FieldSample source_row = d.field;
  LoadSourceRowSample(source_row, machine.caches.tables, frame, x);
  LaneColumn column;
  if (held != nullptr && TraceStaysBelow(d, source_row, rows - 1, kept_trace)) {
    // Nothing is drawn near the column while it is shaded, so all its rows
    // go down its line at once; the rows above the trace count as drawn
    // before it, as they are on the screen.
    std::uint8_t* colours = held->Column(x);
    if (!ShadeColumnInto(starts, rows, dither, machine.random, kernel, column, colours)) {
      return false;
    }
    held->Stored(source_y + 1);
    d.y = source_y;
    d.field = source_row;
    DrawTraceColumn(screen, d, kept_trace);
  } else {
    if (!FormColumnLevels(starts, rows, dither, machine.random, kernel, column)) return false;
    // The trace may cross the held pixels: they go first, and this column
    // straight to the screen, in the order the pixels have always come.
    if (held != nullptr) held->Release();
    held = nullptr;
    std::uint8_t* top = &screen.surface[static_cast<std::size_t>(x)];
    StoreColumnColours(column, 0, source_y + 1, top, kScreenWidth);
    d.y = source_y;
    d.field = source_row;
    DrawTraceColumn(screen, d, kept_trace);
    StoreColumnColours(column, source_y + 1, rows, top + (source_y + 1) * kScreenWidth,
                       kScreenWidth);
  }
  last_pixel = LastPixelOf(column, starts, dither, machine.random);
  d.y = rows;
  if (held != nullptr) held->Stored(rows);
  return true;
}

// The shading values of the last pixel of a column drawn in lanes, worked
// out only when something may look at them: before a column drawn pixel by
// pixel, which starts from them, after every column where the presenter
// watches the columns, and when the image ends in any way. Left to every
// column, the clamps of that one pixel cost a tenth of the image, in
// branches that go either way.
class UnsettledShade {
 public:
  explicit UnsettledShade(ShadeValues& shade) : shade_(shade) {}
  UnsettledShade(const UnsettledShade&) = delete;
  UnsettledShade& operator=(const UnsettledShade&) = delete;
  ~UnsettledShade() { Settle(); }

  // The last pixel of a column just drawn in lanes, in place of the one
  // before, which nothing looked at.
  void Keep(const LastPixelOfColumn& last) {
    last_ = last;
    unsettled_ = true;
  }

  void Settle() noexcept {
    if (unsettled_) ShadeLastPixel(last_, shade_);
    unsettled_ = false;
  }

 private:
  ShadeValues& shade_;
  LastPixelOfColumn last_;
  bool unsettled_ = false;
};

// The columns of the field from the tables. Nothing in here is cleaned up
// when something fails: under WebAssembly's emulated exceptions, a call
// made where something would be is a detour through JavaScript, and a
// column made six of them. The caller's held columns and unsettled shading
// values are put right when it returns or fails.
[[gnu::noinline]] void DrawColumns(Machine& machine, const FrameFieldTable& frame,
                                   std::vector<KeptTraceColumn>& kept_trace, HeldColumns* held,
                                   UnsettledShade& shade) {
  DisplayState& d = machine.display;
  const std::int32_t right = d.scene.field_right;
  const bool in_lanes = d.column_loop == ColumnLoop::kLanes;
  const bool watched = machine.platform.presenter.WatchesColumns();
  const LaneKernel kernel = FastestLaneKernel();
  for (d.x = 0; d.x <= right; ++d.x) {
    StartColumn(d);
    const std::int32_t x = d.x;
    const float dither[2] = {DitherOffset(x, 0), DitherOffset(x, 1)};
    ForgetColumnCells(machine.screen, x, 0, d.scene.field_bottom);
    // The last pixel of the column before stays unsettled until this one
    // is drawn in lanes, or is needed by the pixel-by-pixel loop.
    LastPixelOfColumn last_pixel;
    if (in_lanes && DrawColumnInLanes(machine, frame, dither, kernel,
                                      kept_trace[static_cast<std::size_t>(x)], held, last_pixel)) {
      shade.Keep(last_pixel);
    } else {
      if (held != nullptr) held->Release();
      shade.Settle();
      DrawSequentialColumn(machine, frame, dither);
    }
    LoadBottomRowSample(d.field, machine.caches.tables, frame, x);
    if (watched) shade.Settle();
    if (ColumnEndsImage(machine)) return;
  }
}

void DrawTabulatedField(Machine& machine, const FrameFieldTable& frame) {
  DisplayState& d = machine.display;
  const std::int32_t right = d.scene.field_right;
  const bool in_lanes = d.column_loop == ColumnLoop::kLanes;
  // The image's trace values, kept from the last time it was drawn.
  const auto image = static_cast<std::size_t>(d.frame_index);
  if (machine.caches.kept_trace.size() <= image) machine.caches.kept_trace.resize(image + 1);
  std::vector<KeptTraceColumn>& kept_trace = machine.caches.kept_trace[image];
  const auto columns = static_cast<std::size_t>(std::max(right + 1, 0));
  if (kept_trace.size() < columns) kept_trace.resize(columns);
  // Columns nobody looks at one by one reach the screen a band at a time;
  // whatever ends the image here, a key or a failure, stores them first.
  std::optional<HeldColumns> held;
  if (in_lanes && !machine.platform.presenter.WatchesColumns()) {
    held.emplace(machine.screen, d.scene.field_bottom + 1);
  }
  UnsettledShade shade(d.shade);
  DrawColumns(machine, frame, kept_trace, held ? &*held : nullptr, shade);
}

// The tabulated field stores its pixels directly: only where every SetPixel
// of the field would write its own pixel without fail.
bool CanTabulate(const Machine& machine) {
  const SceneConstants& scene = machine.display.scene;
  return machine.display.field_path == FieldPath::kTabulated &&
         machine.screen.mode == kGraphicsMode && scene.field_right < kScreenWidth &&
         scene.field_bottom < kScreenHeight;
}

}  // namespace

void DrawFrame(Machine& machine) {
  DisplayState& d = machine.display;
  const SceneConstants& scene = d.scene;
  DrawCaptions(machine);
  d.frame_phase =
      RoundToDouble(static_cast<Extended>(d.frame_index) / scene.frame_count * 2.0 * scene.pi);

  const FrameFieldTable* frame =
      CanTabulate(machine) ? PrepareFrameTable(d, machine.caches) : nullptr;
  if (frame != nullptr) {
    DrawTabulatedField(machine, *frame);
  } else {
    DrawLiteralField(machine);
  }
}

}  // namespace ripple
