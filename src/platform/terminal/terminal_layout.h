#pragma once

#include <string>
#include <vector>

#include "display/captions.h"

namespace ripple {

// How a terminal shows the picture, best first: true pixels through one
// of the three image protocols, else Unicode block symbols coloured in
// 24-bit colour, in the 256-colour palette, or in the sixteen colours.
enum class PictureMode {
  kSixel,
  kKitty,
  kIterm2,
  kBlocksTrueColour,
  kBlocks256,
  kBlocks16,
};

// What a terminal says it can do.
struct TerminalAbilities {
  bool sixel = false;
  bool kitty = false;
  bool iterm2 = false;
  bool direct_colour = false;
  bool colours_256 = false;
};

PictureMode ChoosePictureMode(const TerminalAbilities& abilities);
bool ShowsPixels(PictureMode mode);

// The shortest time between two pictures while an image is being drawn:
// about 30 a second for block symbols. The image protocols carry every
// pixel, and the field's dithered noise hardly compresses (a sixel picture
// of it runs to megabytes), so they follow the drawing ten times a second.
int FollowIntervalMs(PictureMode mode);

// The terminal's size in cells, and in pixels when it tells (0 otherwise).
struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int width_px = 0;
  int height_px = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Where the picture goes, in cells counted from 0 at the top left. When the
// terminal cannot show 8x16 glyphs at their size, the caption rows (the
// bottom 48 pixel rows) are left out of the picture and drawn as text in
// the rows under it, as many as the captions take wrapped to the
// terminal's width.
struct PictureLayout {
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;          // rows of the picture, without the caption text
  int surface_rows = 0;  // pixel rows of the surface shown as picture
  bool caption_text = false;
  int caption_rows = 0;  // terminal rows of caption text under the picture
  // Below the smallest terminal the picture is not drawn at all, and a
  // line says how large the terminal must be.
  bool too_small = false;
  int cell_width_px = 0;  // as assumed for the image protocols
  int cell_height_px = 0;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// The smallest terminal the picture and its wrapped captions fit in.
inline constexpr int kSmallestTerminalColumns = 20;
inline constexpr int kSmallestTerminalRows = 8;

// Fits the picture into the terminal, keeping its aspect on cells of the
// terminal's shape (twice as tall as wide when it does not tell), centred,
// with `caption_lines` rows under it where the captions are text.
PictureLayout LayOutPicture(PictureMode mode, const TerminalSize& size,
                            int caption_lines = kCaptionRowCount);

// Where the caption text goes under the picture: in a box as wide as the
// longest line and a blank either side where there is room, so no text
// runs past it, starting under the picture's left edge or further left
// where the terminal ends first. Each row written reaches on to the
// picture's right edge where that is further than the box's, in the colour
// the screen has there.
struct CaptionBox {
  int left = 0;         // the terminal column each row starts at
  int columns = 0;      // the cells written in each row
  int box_columns = 0;  // of those, the box's
  int margin = 0;       // blanks either side of the text
  // What the box shows at `column` (counted from `left`) of caption line
  // `row`: the line's character, or a blank.
  char32_t CharacterAt(const std::vector<std::u32string>& lines, int row, int column) const;
};
CaptionBox LayOutCaptionBox(const PictureLayout& layout, const TerminalSize& size,
                            const std::vector<std::u32string>& lines);

// The line shown instead of the picture in a terminal that is too small.
std::string TooSmallLine(const TerminalSize& size);

}  // namespace ripple
