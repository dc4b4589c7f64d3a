#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/block_picture.h"
#include "platform/terminal/terminal_layout.h"
#include "services/screen.h"

namespace ripple {

// What the terminal of this environment ("NAME=value" strings: TERM,
// COLORTERM, TERM_PROGRAM, KITTY_WINDOW_ID, ...) says it can show, as
// chafa's terminal database knows it.
TerminalAbilities DetectTerminalAbilities(const std::vector<std::string>& environment);

// Draws the screen as shown into a text terminal (block symbols in 24-bit
// or 256 colours or the Linux console's slots with BlockPicture,
// everything else with libchafa): the
// surface's colours through the palette registers and the DAC, fitted to
// the terminal, and where the glyphs would be too small, the caption rows
// as terminal text under the picture, wrapped to the terminal's width, in
// a box of the colours the glyphs have.
class TerminalPicture {
 public:
  TerminalPicture(const std::vector<std::string>& environment, PictureMode mode);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureMode mode() const { return mode_; }

  // Whether the pictures set the Linux console's palette to the screen's
  // sixteen colours (console_palette.h): in sixteen colours on TERM=linux.
  // The palette is then the session's to put back.
  bool SetsConsolePalette() const { return console_palette_; }

  // Takes the first bytes of a picture while the rest is worked out.
  using Part = std::function<void(std::string bytes)>;

  // The bytes that draw the screen into a terminal of this size. The first
  // picture, and the first after the size changed or after Invalidate,
  // clears the terminal before it. Where `part` is given, the block
  // pictures hand it their bytes as they come, at least kPartBytes at a
  // time, and what is returned is the rest.
  std::string Render(const ScreenState& screen, const TerminalSize& size, const Part& part = {});
  static constexpr std::size_t kPartBytes = 16 * 1024;

  // The terminal's contents are no longer ours (it was cleared or given
  // back for a while): the next picture starts from a cleared screen.
  // The console's palette is set again with it, since a stop gave the
  // console its own back.
  void Invalidate() {
    last_layout_.reset();
    palette_set_.reset();
  }

 private:
  struct Chafa;
  void PrepareCanvases(const PictureLayout& layout);
  void FillPixels(const ScreenState& screen, int first_row, int rows);
  void AppendPicture(const PictureLayout& layout, std::string& out);
  void AppendCaptions(const ScreenState& screen, const PictureLayout& layout,
                      const TerminalSize& size, const std::vector<std::u32string>& lines,
                      std::string& out);

  PictureMode mode_;
  bool console_palette_ = false;
  // The colours the console's slots hold, once set.
  std::optional<std::array<Rgb8, 16>> palette_set_;
  std::unique_ptr<Chafa> chafa_;
  std::optional<PictureLayout> last_layout_;
  int caption_columns_ = 0;  // the size of the captions' canvas
  int caption_rows_ = 0;
  std::vector<std::uint8_t> rgb_;
  // The picture in 24-bit or 256 colours is drawn by the program itself,
  // which takes a small part of chafa's time for the same symbols.
  std::unique_ptr<BlockPicture> blocks_;
};

}  // namespace ripple
