// The screen as drawn into a terminal: the shown colours of the surface,
// the image protocols, and the captions as text where the glyphs would be
// too small.
#include "platform/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "services/screen.h"

namespace ripple {
namespace {

// A screen in the graphics mode, filled with colour 6 (shown (42, 21, 0),
// which is 170, 85, 0 on the 8-bit scale), with caption characters in
// text rows 28 and 30.
ScreenState CaptionedScreen() {
  ScreenState screen;
  screen.mode = kGraphicsMode;
  for (int k = 0; k < 16; ++k) {
    screen.palette[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    screen.dac[static_cast<std::size_t>(k)] = kStandardColours[static_cast<std::size_t>(k)];
  }
  screen.surface.fill(6);
  const auto print = [&screen](int row, int column, std::string_view text) {
    for (const char c : text) {
      screen.cell_text[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)] =
          static_cast<std::uint8_t>(c);
      ++column;
    }
  };
  print(28, 2, "Image No. 5 / 16 ");
  print(30, 2, "Pour quitter, appuyez sur \xAE Echap \xAF.");
  return screen;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

const std::vector<std::string> kXterm = {"TERM=xterm-256color", "COLORTERM=truecolor"};
constexpr TerminalSize kBlocksSize{100, 40, 0, 0};

TEST(TerminalPicture, DrawsTheShownColoursAndTheCaptionsAsText) {
  TerminalPicture picture(kXterm, PictureMode::kBlocksTrueColour);
  ScreenState screen = CaptionedScreen();
  const std::string out = picture.Render(screen, kBlocksSize);
  EXPECT_TRUE(Has(out, "170;85;0")) << "colour 6 as the DAC shows it";
  EXPECT_TRUE(Has(out, "Image No. 5 / 16")) << out;
  EXPECT_TRUE(Has(out, "Pour quitter, appuyez sur \u00AB Echap \u00BB.")) << out;
  // The characters in the glyphs' colours: 15 on 0.
  EXPECT_TRUE(Has(out, "38;2;255;255;255")) << out;
  EXPECT_TRUE(Has(out, "48;2;0;0;0")) << out;

  // A DAC write changes what every pixel of that index shows.
  screen.dac[6] = DacEntry{63, 0, 0};
  const std::string red = picture.Render(screen, kBlocksSize);
  EXPECT_TRUE(Has(red, "255;0;0"));
  EXPECT_FALSE(Has(red, "170;85;0"));
}

TEST(TerminalPicture, LeavesOutCellsWhoseCharacterWasPaintedOver) {
  TerminalPicture picture(kXterm, PictureMode::kBlocksTrueColour);
  ScreenState screen = CaptionedScreen();
  std::fill(screen.cell_text.begin() + 27 * kTextColumns,
            screen.cell_text.begin() + 28 * kTextColumns, 0);
  const std::string out = picture.Render(screen, kBlocksSize);
  EXPECT_FALSE(Has(out, "Image No.")) << out;
  EXPECT_TRUE(Has(out, "Pour quitter")) << out;
}

TEST(TerminalPicture, ClearsTheTerminalOnlyForANewLayout) {
  TerminalPicture picture(kXterm, PictureMode::kBlocksTrueColour);
  const ScreenState screen = CaptionedScreen();
  constexpr std::string_view kClear = "\x1b[2J";
  EXPECT_TRUE(Has(picture.Render(screen, kBlocksSize), kClear)) << "the first picture";
  EXPECT_FALSE(Has(picture.Render(screen, kBlocksSize), kClear)) << "the same again";
  EXPECT_TRUE(Has(picture.Render(screen, {120, 50, 0, 0}), kClear)) << "a new size";
  picture.Invalidate();
  EXPECT_TRUE(Has(picture.Render(screen, {120, 50, 0, 0}), kClear)) << "after Invalidate";
}

TEST(DetectTerminalAbilities, ReadsTheTerminalFromItsEnvironment) {
  const TerminalAbilities foot = DetectTerminalAbilities({"TERM=foot"});
  EXPECT_TRUE(foot.sixel);
  const TerminalAbilities kitty =
      DetectTerminalAbilities({"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"});
  EXPECT_TRUE(kitty.kitty);
  EXPECT_FALSE(kitty.sixel);
  const TerminalAbilities iterm =
      DetectTerminalAbilities({"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"});
  EXPECT_TRUE(iterm.iterm2);
  const TerminalAbilities tmux = DetectTerminalAbilities({"TERM=tmux-256color"});
  EXPECT_FALSE(tmux.direct_colour);
  EXPECT_TRUE(tmux.colours_256);
  const TerminalAbilities tmux_24bit =
      DetectTerminalAbilities({"TERM=tmux-256color", "COLORTERM=truecolor"});
  EXPECT_TRUE(tmux_24bit.direct_colour);
  EXPECT_FALSE(tmux_24bit.sixel) << "COLORTERM says nothing about images";
}

TEST(TerminalPicture, DrawsInTrueColourWhereOnlyColortermSaysSo) {
  TerminalPicture picture({"TERM=tmux-256color", "COLORTERM=truecolor"},
                          PictureMode::kBlocksTrueColour);
  EXPECT_TRUE(Has(picture.Render(CaptionedScreen(), kBlocksSize), "170;85;0"));
}

TEST(TerminalPicture, HandsOnTheBlockPictureInPartsThatMakeTheSameBytes) {
  // A large pane, a first picture drawn whole and a second of the cells
  // that changed, in both block modes.
  constexpr TerminalSize kLargePane{400, 120, 0, 0};
  ScreenState first = CaptionedScreen();
  for (std::size_t at = 0; at < first.surface.size(); ++at) {
    first.surface[at] = static_cast<std::uint8_t>((at * 7 + at / 640 * 3) % 16);
  }
  ScreenState second = first;
  for (std::size_t at = 0; at < second.surface.size(); at += 5) second.surface[at] ^= 1;
  for (const PictureMode mode : {PictureMode::kBlocksTrueColour, PictureMode::kBlocks256}) {
    TerminalPicture whole(kXterm, mode);
    TerminalPicture in_parts(kXterm, mode);
    for (const ScreenState* screen : {&first, &second}) {
      std::vector<std::string> parts;
      const std::string rest = in_parts.Render(
          *screen, kLargePane, [&parts](std::string bytes) { parts.push_back(std::move(bytes)); });
      std::string joined;
      for (const std::string& part : parts) {
        EXPECT_GE(part.size(), TerminalPicture::kPartBytes);
        joined += part;
      }
      EXPECT_GT(parts.size(), 4U) << "the picture comes in parts";
      EXPECT_EQ(joined + rest, whole.Render(*screen, kLargePane));
    }
  }
}

TEST(TerminalPicture, UsesTheColoursOfEachMode) {
  const ScreenState screen = CaptionedScreen();
  TerminalPicture indexed(kXterm, PictureMode::kBlocks256);
  const std::string out = indexed.Render(screen, kBlocksSize);
  EXPECT_TRUE(Has(out, "8;5;")) << out;
  EXPECT_FALSE(Has(out, "8;2;")) << out;
  EXPECT_TRUE(Has(out, "Image No. 5 / 16"));
}

TEST(TerminalPicture, SendsPixelsThroughTheImageProtocols) {
  const ScreenState screen = CaptionedScreen();
  // Room for every pixel: the captions are in the image.
  constexpr TerminalSize kLarge{160, 50, 1280, 1000};
  TerminalPicture sixel({"TERM=foot"}, PictureMode::kSixel);
  const std::string sixels = sixel.Render(screen, kLarge);
  EXPECT_TRUE(Has(sixels, "\x1bP")) << "a sixel image begins with DCS";
  EXPECT_FALSE(Has(sixels, "Image No."));
  TerminalPicture kitty({"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"}, PictureMode::kKitty);
  EXPECT_TRUE(Has(kitty.Render(screen, kLarge), "\x1b_G")) << "a kitty graphics command";
  // Too few pixels: the captions come as text again.
  const std::string small = sixel.Render(screen, {80, 24, 640, 384});
  EXPECT_TRUE(Has(small, "Image No. 5 / 16"));
}

TEST(TerminalPicture, WrapsTheCaptionsToANarrowTerminalInABoxAsWideAsTheText) {
  TerminalPicture picture(kXterm, PictureMode::kBlocksTrueColour);
  const std::string out = picture.Render(CaptionedScreen(), {30, 10, 0, 0});
  // "Pour quitter, appuyez sur « Echap »." is 36 characters: the key goes
  // to a line of its own, whole.
  EXPECT_TRUE(Has(out, "Pour quitter, appuyez sur ")) << out;
  EXPECT_TRUE(Has(out, "\u00AB Echap \u00BB.")) << out;
  // The box starts one column left of the text and is padded to the
  // longest line (25 characters and a blank each side): the shorter line
  // "Image No. 5 / 16" gets 10 blanks of paper after it.
  EXPECT_TRUE(Has(out, " Image No. 5 / 16          ")) << out;
  EXPECT_FALSE(Has(out, " Image No. 5 / 16           ")) << out;
}

TEST(TerminalPicture, SaysHowLargeTheTerminalMustBeInsteadOfATinyPicture) {
  TerminalPicture picture(kXterm, PictureMode::kBlocksTrueColour);
  const std::string out = picture.Render(CaptionedScreen(), {19, 24, 0, 0});
  EXPECT_TRUE(Has(out, "ripple needs a terminal of 20\u00d78 or more; this one is 19\u00d724"))
      << out;
  EXPECT_FALSE(Has(out, "170;85;0")) << "no picture";
  EXPECT_FALSE(Has(out, "Image No.")) << out;
  // Large enough again: the picture comes back on a cleared screen.
  const std::string again = picture.Render(CaptionedScreen(), {20, 8, 0, 0});
  EXPECT_TRUE(Has(again, "\x1b[2J"));
  EXPECT_TRUE(Has(again, "170;85;0"));
  EXPECT_FALSE(Has(again, "needs a terminal"));
}

}  // namespace
}  // namespace ripple
