// The Linux console's palette: the bytes that set its sixteen slots, and
// the sixteen-colour picture drawn in those slots on TERM=linux alone.
#include "platform/terminal/console_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_picture.h"
#include "services/screen.h"

namespace ripple {
namespace {

// A screen whose DAC holds the program's grey ramp (white down to the
// darkest grey in steps of 4), with the surface in vertical bands of the
// sixteen colours, 40 pixels each.
ScreenState GreyBands() {
  ScreenState screen;
  screen.mode = kGraphicsMode;
  for (int k = 0; k < 16; ++k) {
    screen.palette[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    const auto level = static_cast<std::uint8_t>(63 - 4 * k);
    screen.dac[static_cast<std::size_t>(k)] = DacEntry{level, level, level};
  }
  for (std::size_t at = 0; at < screen.surface.size(); ++at) {
    screen.surface[at] = static_cast<std::uint8_t>(at % kScreenWidth / 40);
  }
  return screen;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

constexpr TerminalSize kConsoleSize{160, 64, 0, 0};
const std::vector<std::string> kConsole = {"TERM=linux"};

TEST(ConsolePalette, SetsEverySlotToItsColour) {
  EXPECT_EQ(ConsolePaletteSequence(ShownPalette(GreyBands())),
            "\x1b]P0ffffff\x1b]P1efefef\x1b]P2dfdfdf\x1b]P3cecece"
            "\x1b]P4bebebe\x1b]P5aeaeae\x1b]P69e9e9e\x1b]P78e8e8e"
            "\x1b]P87d7d7d\x1b]P96d6d6d\x1b]Pa5d5d5d\x1b]Pb4d4d4d"
            "\x1b]Pc3d3d3d\x1b]Pd2d2d2d\x1b]Pe1c1c1c\x1b]Pf0c0c0c");
  // Each channel in its place, with a leading zero.
  std::array<Rgb8, 16> colours{};
  colours[10] = Rgb8{0x01, 0xa2, 0xf3};
  const std::string mixed = ConsolePaletteSequence(colours);
  EXPECT_TRUE(Has(mixed, "\x1b]Pa01a2f3\x1b]Pb000000")) << mixed;
  EXPECT_EQ(mixed.size(), 16u * 10u);
}

TEST(ConsolePalette, IsTheLinuxConsoleOnlyOnTermLinux) {
  const struct {
    std::vector<std::string> environment;
    bool console;
  } kCases[] = {
      {{"TERM=linux"}, true},    {{"HOME=/root", "TERM=linux", "LANG=C"}, true},
      {{"TERM=xterm"}, false},   {{"TERM=linux2"}, false},
      {{"MYTERM=linux"}, false}, {{}, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsLinuxConsole(c.environment), c.console)
        << (c.environment.empty() ? "(empty)" : c.environment.back());
  }
}

// The parameters of every SGR sequence in `out`, one list a sequence.
// Read by hand: GCC 12 warns inside <regex> in the sanitizer build.
std::vector<std::vector<int>> ColourCodes(const std::string& out) {
  std::vector<std::vector<int>> codes;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    const std::size_t first = at + 2;
    std::size_t end = first;
    while (end < out.size() &&
           (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';')) {
      ++end;
    }
    if (end == out.size() || out[end] != 'm') continue;
    std::vector<int> parameters;
    std::size_t start = first;
    while (start <= end) {
      const std::size_t stop = std::min(out.find(';', start), end);
      parameters.push_back(stop > start ? std::stoi(out.substr(start, stop - start)) : 0);
      start = stop + 1;
    }
    codes.push_back(parameters);
  }
  return codes;
}

TEST(ConsolePalette, TheSixteenColourPictureOnTheConsoleUsesSlotKForColourK) {
  ScreenState screen = GreyBands();
  TerminalPicture picture(kConsole, PictureMode::kBlocks16);
  ASSERT_TRUE(picture.SetsConsolePalette());
  const std::string first = picture.Render(screen, kConsoleSize);
  EXPECT_EQ(first.find(ConsolePaletteSequence(ShownPalette(screen))), 0u)
      << "the palette before the picture";
  // The slots as foreground (22;3k normal, 1;3k bright) and background
  // (4k, the console having no bright ones): every one of the sixteen
  // bands shows in its own slot.
  std::set<int> inks, papers;
  for (const std::vector<int>& code : ColourCodes(first)) {
    for (std::size_t k = 0; k < code.size(); ++k) {
      EXPECT_FALSE(code[k] == 38 || code[k] == 48) << "a colour outside the slots";
      EXPECT_FALSE((code[k] >= 90 && code[k] <= 97) || (code[k] >= 100 && code[k] <= 107))
          << "a bright colour code: " << code[k];
      if (code[k] >= 40 && code[k] <= 47) papers.insert(code[k] - 40);
      if (k + 1 < code.size() && (code[k] == 22 || code[k] == 1) && code[k + 1] >= 30 &&
          code[k + 1] <= 37) {
        inks.insert((code[k] == 1 ? 8 : 0) + code[k + 1] - 30);
      }
    }
  }
  std::set<int> shown = inks;
  shown.insert(papers.begin(), papers.end());
  EXPECT_EQ(shown.size(), 16u) << "sixteen greys, not four";
  // The darker half can only be foreground: its bands are full blocks.
  EXPECT_TRUE(inks.count(15) == 1 && Has(first, "\u2588"));

  EXPECT_FALSE(Has(picture.Render(screen, kConsoleSize), "\x1b]P")) << "set once";
  screen.dac[3] = DacEntry{0, 0, 63};
  const std::string changed = picture.Render(screen, kConsoleSize);
  EXPECT_TRUE(Has(changed, "\x1b]P30000ff")) << "a DAC write sets the slots again";
  picture.Invalidate();
  EXPECT_TRUE(Has(picture.Render(screen, kConsoleSize), "\x1b]P0ffffff"))
      << "after the console was given back for a while";
}

TEST(ConsolePalette, NoOtherTerminalOrModeGetsThePalette) {
  const ScreenState screen = GreyBands();
  const struct {
    std::vector<std::string> environment;
    PictureMode mode;
  } kCases[] = {
      {{"TERM=xterm"}, PictureMode::kBlocks16},
      {{"TERM=vt100"}, PictureMode::kBlocks16},
      {{"TERM=linux", "COLORTERM=truecolor"}, PictureMode::kBlocksTrueColour},
      {{"TERM=linux"}, PictureMode::kBlocks256},
  };
  for (const auto& c : kCases) {
    TerminalPicture picture(c.environment, c.mode);
    EXPECT_FALSE(picture.SetsConsolePalette()) << c.environment.front();
    EXPECT_FALSE(Has(picture.Render(screen, kConsoleSize), "\x1b]")) << c.environment.front();
  }
}

}  // namespace
}  // namespace ripple
