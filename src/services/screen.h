#pragma once

#include <array>
#include <cstdint>

#include "services/runtime_error.h"

namespace ripple {

class Presenter;
struct TextCursor;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

inline constexpr std::int16_t kTextMode = 0;
inline constexpr std::int16_t kGraphicsMode = 12;

inline constexpr std::uint16_t kDacIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

// One look-up table entry: 6-bit intensities, 0..63.
struct DacEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

// A shown colour in the 8-bit range of today's displays.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// The one screen: the VGA's 640x480 16-colour mode with its palette
// registers and DAC, held as plain values so that anything can show it.
struct ScreenState {
  std::int16_t mode = kTextMode;
  // Colour indices, row by row: pixel (x, y) at y * 640 + x.
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> surface{};
  std::array<std::uint8_t, 16> palette{};
  std::uint8_t border = 0;
  std::array<DacEntry, 256> dac{};
  std::uint8_t dac_write_index = 0;
  std::uint8_t dac_write_phase = 0;  // 0 red, 1 green, 2 blue
  DacEntry dac_pending{};
  // The character last printed in each text cell, 0 once a drawing has
  // painted over it: what a terminal shows when the picture is too small
  // for the glyphs themselves.
  std::array<std::uint8_t, kTextColumns * kTextRows> cell_text{};
};

// The DAC entries 0..15 after the mode switch, as the VGA BIOS loads them.
extern const std::array<DacEntry, 16> kStandardColours;

// Selects the graphics mode (12, the only one the program uses; any other
// number is refused with error 5). Selecting the mode already in force
// changes nothing at all.
void SetScreenMode(ScreenState& screen, TextCursor& cursor, Presenter& presenter,
                   std::int16_t mode);

// The two DAC ports: the index port restarts the colour triple at red; the
// third data write stores the entry and moves on to the next one.
void WritePort(ScreenState& screen, std::uint16_t port, std::uint8_t value);
void WriteDacEntry(ScreenState& screen, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue);

// Back to the text mode of the start, when the graphics mode is in force.
void RestoreScreenMode(ScreenState& screen, Presenter& presenter);

// What the viewer sees: DAC[palette[index]].
DacEntry ShownEntry(const ScreenState& screen, std::uint8_t colour_index);
DacEntry ShownEntryAt(const ScreenState& screen, int x, int y);
// A 6-bit intensity on the 0..255 scale, round(v * 255 / 63).
std::uint8_t Intensity8(std::uint8_t six_bit);
Rgb8 ToRgb8(DacEntry entry);

// The shown colour of each of the sixteen indices, ready for a presenter.
std::array<Rgb8, 16> ShownPalette(const ScreenState& screen);

// Error 5 unless the graphics mode is in force.
inline void RequireGraphicsMode(const ScreenState& screen) {
  if (screen.mode != kGraphicsMode) Fail(ErrorCode::kIllegalFunctionCall);
}

}  // namespace ripple
