/*
 * Drives the emulated display through its mode switch, its colour ports and its return to text
 * mode, then inspects the screen state directly. A pixel holds a colour number that leads through
 * the palette to a DAC entry, and the shown colour is looked up when asked for, so a later DAC
 * write recolours pixels already drawn. The write index and the red, green, blue phase carry over
 * from one port write to the next, so the order of writes in these tests matters.
 */
#include "services/screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "error_of.h"
#include "fake_platform.h"
#include "services/runtime_error.h"
#include "services/text.h"

namespace ripple::testing {
namespace {

class Screen : public ::testing::Test {
 protected:
  void Select() { SetScreenMode(*screen, cursor, platform, kGraphicsMode); }

  std::unique_ptr<ScreenState> screen = std::make_unique<ScreenState>();
  TextCursor cursor;
  FakePlatform platform;
};

TEST_F(Screen, ModeSwitchClearsTheSurfaceAndLoadsTheStandardColours) {
  // A dirty surface and a moved cursor make the checks below fail unless the switch resets both.
  screen->surface.fill(9);
  cursor.row = 12;
  Select();
  EXPECT_EQ(screen->mode, kGraphicsMode);
  for (const std::uint8_t pixel : screen->surface) ASSERT_EQ(pixel, 0);
  for (std::uint8_t k = 0; k < 16; ++k) EXPECT_EQ(screen->palette[k], k);
  // Colours 0 to 15 use DAC entries 0 to 15; the border has entry 16 to itself.
  EXPECT_EQ(screen->border, 16);
  EXPECT_EQ(screen->dac[16], (DacEntry{0, 0, 0}));
  EXPECT_EQ(ShownEntry(*screen, 0), (DacEntry{0, 0, 0}));
  EXPECT_EQ(ShownEntry(*screen, 6), (DacEntry{42, 21, 0}));
  EXPECT_EQ(ShownEntry(*screen, 15), (DacEntry{63, 63, 63}));
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.column, 1);
  // The scrolling window stops at row 29, which keeps row 30 out of scrolling.
  EXPECT_EQ(cursor.window_bottom, 29);
}

TEST_F(Screen, SecondModeSwitchChangesNothing) {
  Select();
  // Two marks, one pixel and one colour, that a repeated clear or reload would wipe out.
  screen->surface[1234] = 7;
  WriteDacEntry(*screen, 3, 1, 2, 3);
  Select();
  EXPECT_EQ(screen->surface[1234], 7);
  EXPECT_EQ(screen->dac[3], (DacEntry{1, 2, 3}));
}

TEST_F(Screen, RefusedModeIsAnIllegalCallAndLeavesTheScreenAsItWas) {
  platform.RefuseGraphicsMode();
  screen->surface[5] = 3;
  try {
    Select();
    FAIL() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kIllegalFunctionCall);
  }
  EXPECT_EQ(screen->mode, kTextMode);
  EXPECT_EQ(screen->surface[5], 3);
}

TEST_F(Screen, OtherModeNumbersAreRefused) {
  for (std::int16_t mode : {13, 0, 2, 255}) {
    EXPECT_EQ(ErrorOf([&] { SetScreenMode(*screen, cursor, platform, mode); }),
              ErrorCode::kIllegalFunctionCall)
        << mode;
  }
}

TEST_F(Screen, DacPortsFollowTheIndexAndPhaseProtocol) {
  Select();
  WritePort(*screen, kDacIndexPort, 5);
  WritePort(*screen, kDacDataPort, 10);
  WritePort(*screen, kDacDataPort, 20);
  WritePort(*screen, kDacDataPort, 30);
  EXPECT_EQ(screen->dac[5], (DacEntry{10, 20, 30}));
  // Without a new index the next triple goes to the next entry.
  WritePort(*screen, kDacDataPort, 1);
  WritePort(*screen, kDacDataPort, 2);
  EXPECT_EQ(screen->dac[6], kStandardColours[6]) << "stored before the blue write";
  WritePort(*screen, kDacDataPort, 3);
  EXPECT_EQ(screen->dac[6], (DacEntry{1, 2, 3}));
  // Only the low six bits count.
  WritePort(*screen, kDacIndexPort, 7);
  WritePort(*screen, kDacDataPort, 0xFF);
  // 0x40 has only bit 6 set, so its low six bits give 0, while 0xFF and 0x7F both give 63.
  WritePort(*screen, kDacDataPort, 0x40);
  WritePort(*screen, kDacDataPort, 0x7F);
  EXPECT_EQ(screen->dac[7], (DacEntry{63, 0, 63}));
  // An index write in mid-triple restarts at red.
  WritePort(*screen, kDacIndexPort, 8);
  WritePort(*screen, kDacDataPort, 50);
  WritePort(*screen, kDacIndexPort, 9);
  WritePort(*screen, kDacDataPort, 4);
  WritePort(*screen, kDacDataPort, 5);
  WritePort(*screen, kDacDataPort, 6);
  // The lone 50 meant for entry 8 was dropped when the new index arrived.
  EXPECT_EQ(screen->dac[8], kStandardColours[8]);
  EXPECT_EQ(screen->dac[9], (DacEntry{4, 5, 6}));
}

TEST_F(Screen, WriteIndexWrapsFrom255To0) {
  Select();
  // WriteDacEntry leaves the write index one past its entry, so the plain data writes that follow
  // 255 land in entry 0.
  WriteDacEntry(*screen, 255, 1, 1, 1);
  WritePort(*screen, kDacDataPort, 2);
  WritePort(*screen, kDacDataPort, 3);
  WritePort(*screen, kDacDataPort, 4);
  EXPECT_EQ(screen->dac[255], (DacEntry{1, 1, 1}));
  EXPECT_EQ(screen->dac[0], (DacEntry{2, 3, 4}));
}

TEST_F(Screen, ShownColourFollowsALaterDacWriteAndTheBorderDoesNot) {
  Select();
  screen->surface[100] = 4;
  WriteDacEntry(*screen, 4, 11, 22, 33);
  EXPECT_EQ(ShownEntryAt(*screen, 100, 0), (DacEntry{11, 22, 33}));
  EXPECT_EQ(screen->dac[screen->border], (DacEntry{0, 0, 0}));
}

TEST(Intensity8, EverySixBitLevelRoundsToTheNearestEightBitLevel) {
  for (unsigned v = 0; v < 64; ++v) {
    const double exact = v * 255.0 / 63.0;
    // The exact value is v * 85 / 21, whose fraction cannot be one half, so there are no ties: 39
    // gives 157.86 and becomes 158.
    EXPECT_EQ(Intensity8(static_cast<std::uint8_t>(v)), static_cast<unsigned>(exact + 0.5)) << v;
  }
  EXPECT_EQ(ToRgb8(DacEntry{63, 39, 3}), (Rgb8{255, 158, 12}));
}

TEST_F(Screen, RestoreGoesBackToTextModeOnce) {
  RestoreScreenMode(*screen, platform);
  EXPECT_EQ(platform.text_mode_restores(), 0) << "already in text mode";
  Select();
  RestoreScreenMode(*screen, platform);
  EXPECT_EQ(screen->mode, kTextMode);
  EXPECT_EQ(platform.text_mode_restores(), 1);
}

}  // namespace
}  // namespace ripple::testing
