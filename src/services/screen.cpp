/*
 * Keeps the VGA state as plain values and turns it into colours that can be shown. SetScreenMode
 * asks the presenter for the display and then resets the picture, text cells, cursor and colours;
 * RestoreScreenMode undoes the switch. Port writes change the DAC between the two, and the Shown
 * functions read a pixel's colour through the palette register and then the DAC.
 */
#include "services/screen.h"

#include "services/presenter.h"
#include "services/runtime_error.h"
#include "services/text.h"

namespace ripple {

const std::array<DacEntry, 16> kStandardColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

namespace {

// The first DAC entry past the sixteen colours, so that rewriting entries 0 to 15 leaves the
// border black.
constexpr std::uint8_t kBorderEntry = 16;
constexpr std::uint8_t kSixBits = 0x3F;

void LoadStandardPalette(ScreenState& screen) {
  screen.dac[kBorderEntry] = DacEntry{0, 0, 0};
  for (std::uint8_t k = 0; k < 16; ++k) screen.palette[k] = k;
  screen.border = kBorderEntry;
  for (std::size_t k = 0; k < kStandardColours.size(); ++k) screen.dac[k] = kStandardColours[k];
}

}  // namespace

// Whatever can refuse comes before the first change, so a failure leaves the screen and the cursor
// untouched.
void SetScreenMode(ScreenState& screen, TextCursor& cursor, Presenter& presenter,
                   std::int16_t mode) {
  if (mode != kGraphicsMode) Fail(ErrorCode::kIllegalFunctionCall);
  if (screen.mode == kGraphicsMode) return;
  if (!presenter.OpenGraphicsMode()) Fail(ErrorCode::kIllegalFunctionCall);
  screen.surface.fill(0);
  screen.cell_text.fill(0);
  ResetTextCursor(cursor);
  LoadStandardPalette(screen);
  screen.mode = kGraphicsMode;
}

void WritePort(ScreenState& screen, std::uint16_t port, std::uint8_t value) {
  if (port == kDacIndexPort) {
    screen.dac_write_index = value;
    screen.dac_write_phase = 0;
    return;
  }
  if (port != kDacDataPort) return;
  const std::uint8_t component = value & kSixBits;
  switch (screen.dac_write_phase) {
    case 0:
      screen.dac_pending.red = component;
      screen.dac_write_phase = 1;
      break;
    case 1:
      screen.dac_pending.green = component;
      screen.dac_write_phase = 2;
      break;
    default:
      screen.dac_pending.blue = component;
      // The entry changes only here, with all three components, so a half-written triple is never
      // shown.
      screen.dac[screen.dac_write_index] = screen.dac_pending;
      ++screen.dac_write_index;  // 255 wraps to 0
      screen.dac_write_phase = 0;
      break;
  }
}

void WriteDacEntry(ScreenState& screen, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue) {
  // The index write also resets the phase, dropping any unfinished triple.
  WritePort(screen, kDacIndexPort, index);
  WritePort(screen, kDacDataPort, red);
  WritePort(screen, kDacDataPort, green);
  WritePort(screen, kDacDataPort, blue);
}

void RestoreScreenMode(ScreenState& screen, Presenter& presenter) {
  if (screen.mode == kTextMode) return;
  // Called while the mode is still graphics; a second restore finds text mode and does nothing.
  presenter.RestoreTextMode(screen);
  screen.mode = kTextMode;
}

DacEntry ShownEntry(const ScreenState& screen, std::uint8_t colour_index) {
  return screen.dac[screen.palette[colour_index & 0x0F]];
}

DacEntry ShownEntryAt(const ScreenState& screen, int x, int y) {
  return ShownEntry(
      screen,
      screen.surface[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)]);
}

std::uint8_t Intensity8(std::uint8_t six_bit) {
  const unsigned v = six_bit & kSixBits;
  // Adding 31, just under half of 63, rounds to nearest: 11 gives 2836 / 63 = 45, where plain
  // division would give 44.
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

Rgb8 ToRgb8(DacEntry entry) {
  return Rgb8{Intensity8(entry.red), Intensity8(entry.green), Intensity8(entry.blue)};
}

std::array<Rgb8, 16> ShownPalette(const ScreenState& screen) {
  std::array<Rgb8, 16> colours{};
  for (std::uint8_t k = 0; k < 16; ++k) colours[k] = ToRgb8(ShownEntry(screen, k));
  return colours;
}

}  // namespace ripple
