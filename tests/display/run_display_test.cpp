/*
 * Runs the whole program on a fake machine with scripted keys and checks which images are drawn,
 * which keys act and how the run ends. Keys given to TypeDuring arrive while a given image draws a
 * given column; those given to TypeWhenWaiting arrive when the program waits between images. The
 * script must be complete before RunProgram is called, since that call returns only when the run
 * is over. What happened is then read from the outcome, the platform's counters and the machine's
 * final state.
 */
#include "display/run_display.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"

namespace ripple::testing {
namespace {

// The character comes first, then the scan code. Ctrl-A and Alt-A share one scan code but give
// characters 1 and 0, so a loop that went by scan code would wrongly step on them.
const KeyPair kCtrlA{1, 0x1E};
const KeyPair kAltA{0, 0x1E};
const KeyPair kF1{0, 0x3B};
const KeyPair kEnter{13, 0x1C};
const KeyPair kAltEnter{0, 0x1C};
const KeyPair kCtrlBracket{27, 0x1A};  // another key that gives character 27

// A run in which every image is stopped by a key after its first column,
// so that the loop itself is what the test looks at.
class Loop : public ::testing::Test {
 protected:
  // Records an image's number when it ends, whether it was completed or stopped by a key.
  Loop() {
    fake.platform.OnImageEnded([this] { shown.push_back(fake->display.frame_index); });
  }
  // The x arrives in column 0 and is dropped there, so it never reaches the wait between images.
  void StopEveryImageEarly(int images) {
    for (int image = 0; image < images; ++image) fake.platform.TypeDuring(image, 0, {Char('x')});
  }
  RunOutcome Run() { return RunProgram(*fake); }

  FakeMachine fake;
  std::vector<int> shown;
};

TEST_F(Loop, ImagesRunFromZeroThroughOneToSixteenAndBackToOne) {
  StopEveryImageEarly(19);
  // Image 0 and eighteen steps make 19 images. The sixteenth A reaches image 16 and the
  // seventeenth goes to 1, not back to 0.
  fake.platform.TypeWhenWaiting(std::vector<KeyPair>(18, Char('A')));
  EXPECT_EQ(Run().exit_status, 0);
  std::vector<int> expected = {0};
  for (int k = 1; k <= 16; ++k) expected.push_back(k);
  expected.push_back(1);
  expected.push_back(2);
  EXPECT_EQ(shown, expected);
}

TEST_F(Loop, LowerAndUpperCaseAStepAlike) {
  StopEveryImageEarly(3);
  fake.platform.TypeWhenWaiting({Char('a'), Char('A')});
  Run();
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
}

TEST_F(Loop, IgnoredKeysLeaveTheImageAndItsNumberAlone) {
  StopEveryImageEarly(2);
  // The final A shows that the loop is still waiting after ten ignored keys; without it, a program
  // that quit at the first of them would also have drawn only image 0.
  fake.platform.TypeWhenWaiting({kCtrlA, kAltA, kF1, Scan(0x48), Scan(0x4B, 0xE0), kEnter,
                                 Char(' '), Char('B'), kBreak, Char('\x03'), Char('A')});
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(shown, (std::vector<int>{0, 1})) << "only the A drew an image";
}

TEST_F(Loop, EscAndAnyOtherKeyGivingCharacter27End) {
  for (const KeyPair escape : {kEsc, kCtrlBracket}) {
    FakeMachine run;
    run.platform.TypeDuring(0, 0, {Char('x')});
    // Both keys are in the buffer at once. The escape ends the run before the Q is read, which
    // leaves a buffer size of 1, and the A scripted below is never reached.
    run.platform.TypeTogetherWhenWaiting({escape, Char('Q')});
    run.platform.TypeWhenWaiting({Char('A')});
    const RunOutcome outcome = RunProgram(*run);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_TRUE(outcome.report.empty());
    EXPECT_EQ(run.platform.images_ended(), 1);
    EXPECT_EQ(run.platform.text_mode_restores(), 1);
    EXPECT_EQ(run.platform.settings_restores(), 1);
    EXPECT_EQ(run->screen.mode, kTextMode);
    EXPECT_EQ(run.platform.buffer().Size(), 1u) << "keys still waiting are left alone";
  }
}

TEST_F(Loop, AKeyDuringDrawingStopsTheImageAfterThatColumnAndIsDropped) {
  for (const KeyPair key : {kEsc, Char('A'), Char('b')}) {
    FakeMachine run;
    run.platform.TypeDuring(0, 5, {key});
    run.platform.TypeWhenWaiting({Char('A')});
    EXPECT_EQ(RunProgram(*run).exit_status, 0);
    // Image 0 stops once column 5 is finished, and image 1, undisturbed, runs to column 639. Had
    // the key been acted on, Esc would have ended the run at image 0 and an A would have led on to
    // image 2.
    EXPECT_EQ(run.platform.last_columns(), (std::vector<std::int32_t>{5, 639}));
    EXPECT_EQ(run->display.frame_index, 1) << "the key during drawing did not step";
  }
}

TEST_F(Loop, SeveralKeysDuringDrawingAreAllDropped) {
  fake.platform.TypeDuring(0, 3, {Char('A'), Char('A'), kEsc, Char('A')});
  fake.platform.TypeDuring(1, 0, {Char('x')});
  fake.platform.TypeWhenWaiting({Char('A')});
  EXPECT_EQ(Run().exit_status, 0);
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
  EXPECT_EQ(fake.platform.last_columns(), (std::vector<std::int32_t>{3, 0}));
}

TEST_F(Loop, AnUnacceptedKeyEndsTheDrainSoTheKeyBehindItIsActedOn) {
  // The x is dropped, Alt-Enter with its character 0 ends the drain, and the A behind it survives
  // to step to image 1. No key is scripted for the wait, so a drained A would leave only image 0
  // shown.
  fake.platform.TypeDuring(0, 3, {Char('x'), kAltEnter, Char('A')});
  fake.platform.TypeDuring(1, 0, {Char('x')});
  EXPECT_EQ(Run().exit_status, 0);
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
}

TEST_F(Loop, AKeyInTheLastColumnIsConsumedWithTheImageComplete) {
  fake.platform.TypeDuring(0, 639, {Char('A')});
  EXPECT_EQ(Run().exit_status, 0);
  // Column 639 is reached with or without the key, so the proof that the A was consumed is that no
  // image 1 follows.
  EXPECT_EQ(fake.platform.last_columns(), (std::vector<std::int32_t>{639}));
  EXPECT_EQ(shown, (std::vector<int>{0}));
}

TEST(RedirectedLoop, OnlyColumnZeroOfImageZeroIsEverDrawn) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the last
  // A would otherwise become part of it. The empty input shows that drawing stops after one column
  // even with nothing to read.
  for (const std::string& bytes : {std::string("AAAA\x1B"
                                               "A"),
                                   std::string("\x1B"), std::string()}) {
    FakeMachine run;
    BytesInput input(bytes);
    run->platform.redirected_input = &input;
    const RunOutcome outcome = RunProgram(*run);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(run.platform.columns(), 1) << bytes.size();
    EXPECT_EQ(run->display.frame_index, 0);
    EXPECT_EQ(input.reads(), bytes.size()) << "the drain reads the whole input";
    EXPECT_EQ(run.platform.text_mode_restores(), 1);
    EXPECT_EQ(run.platform.settings_restores(), 1);
  }
}

TEST(RunProgram, ARuntimeErrorRestoresTheScreenAndReports) {
  FakeMachine run;
  // The wave display's own values never overflow; a wavelength of a
  // thousandth of a pixel makes the distance in wavelengths too large for
  // the 16-bit n, as a wrong constant would.
  run.platform.TypeDuring(0, 0, {Char('x')});
  // Changed when image 0 ends, so set-up is already past and image 1 is the first to use it. The
  // top left pixel, about 111.8 pixels from the source, then lies some 111803 wavelengths away,
  // far above the 16-bit limit of 32767.
  run.platform.OnImageEnded([&] { run->display.scene.wavelength = 0.001; });
  run.platform.TypeWhenWaiting({Char('A')});
  const RunOutcome outcome = RunProgram(*run);
  EXPECT_NE(outcome.exit_status, 0);
  EXPECT_EQ(outcome.report, "ripple: Dépassement de capacité (erreur 6)");
  EXPECT_EQ(run.platform.text_mode_restores(), 1);
  EXPECT_EQ(run.platform.settings_restores(), 1);
}

TEST(RunProgram, ARefusedGraphicsModeIsAnIllegalCallBeforeAnythingIsDrawn) {
  FakeMachine run;
  // Unlike the overflow above, this failure comes before the mode changes, so there is an error
  // report and status 1 but no text mode to restore.
  run.platform.RefuseGraphicsMode();
  const RunOutcome outcome = RunProgram(*run);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.report, "ripple: Appel de fonction interdit (erreur 5)");
  EXPECT_EQ(run.platform.columns(), 0);
  EXPECT_EQ(run.platform.text_mode_restores(), 0) << "the screen never left text mode";
}

}  // namespace
}  // namespace ripple::testing
