// The Linux console's palette: the bytes that set its sixteen slots, and
// the sixteen-colour picture drawn in those slots on TERM=linux alone.
#include "platform/terminal/console_palette.h"

#include <gtest/gtest.h>

#include <regex>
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

// The colour codes of every SGR sequence in `out`.
std::vector<std::string> ColourCodes(const std::string& out) {
  static const std::regex kSgr("\x1b\\[([0-9;]*)m");
  std::vector<std::string> codes;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), kSgr); it != std::sregex_iterator();
       ++it) {
    codes.push_back((*it)[1].str());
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
  static const std::regex kInk("(?:^|;)(22|1);3([0-7])(?:;|$)");
  static const std::regex kPaper("(?:^|;)4([0-7])(?:;|$)");
  std::set<int> inks, papers;
  for (const std::string& code : ColourCodes(first)) {
    EXPECT_FALSE(Has(code, "38;") || Has(code, "48;")) << code;
    EXPECT_FALSE(std::regex_search(code, std::regex("(^|;)(9|10)[0-7](;|$)"))) << code;
    std::smatch m;
    if (std::regex_search(code, m, kInk)) inks.insert((m[1] == "1" ? 8 : 0) + std::stoi(m[2]));
    if (std::regex_search(code, m, kPaper)) papers.insert(std::stoi(m[1]));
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
