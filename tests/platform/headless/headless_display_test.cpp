// Key scripts driving the real display loop on the headless display: when
// each token is typed, and that the program always comes to an end.
#include "platform/headless/headless_display.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "column_spy.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "failing_text.h"
#include "failure_of.h"

namespace ripple {
namespace {

using testing::ColumnSpy;

// What one scripted run leaves behind, copied out because the display and the spy that counted it
// end with RunScript.
struct ScriptRun {
  std::vector<std::int32_t> images;
  RunOutcome outcome;
  int restores = 0;
  std::size_t tokens_typed = 0;
};

// Checks the script first, so that a misspelt one fails here and not as a puzzling list of images.
// The spy wraps the display and both must outlive the machine, which refers to them; hence the
// order of the declarations. Keys come straight from the display, while the drawing passes through
// the spy.
ScriptRun RunScript(const std::string& script) {
  EXPECT_EQ(FailureOf(CheckKeyScript(script)), std::nullopt);
  HeadlessDisplay display(script);
  ColumnSpy spy(display);
  auto machine = std::make_unique<Machine>(PlatformLinks{display.keys(), spy});
  ScriptRun run;
  run.outcome = RunProgram(*machine);
  run.images = spy.images;
  run.restores = spy.restores;
  run.tokens_typed = display.tokens_typed();
  return run;
}

struct Case {
  const char* script;
  std::vector<std::int32_t> images;  // last column drawn of each image
  const char* why;
};

// An image is 640 columns wide, so 639 means it was drawn to its end and a smaller number is the
// column a key stopped it at. In "A @5:<Esc>" image 0 runs to 639, A is typed at the wait and
// starts image 1, and Esc stops that one after column 5: {639, 5}.
TEST(HeadlessDisplay, TypesPlainTokensWhenWaitingAndAtTokensAfterTheirColumn) {
  const Case cases[] = {
      {"", {639}, "no keys: image 0, then the input has ended"},
      {"<Esc>", {639}, "Esc while waiting"},
      {"A A <Esc>", {639, 639, 639}, "two A's draw two more images"},
      {"A", {639, 639}, "the end of the script ends the program as Esc does"},
      {"x A", {639, 639}, "an ignored key, then A"},
      {"A @5:<Esc>", {639, 5}, "image 1 stopped after column 5"},
      {"@0:A", {0}, "stopped after the first column; the stopping key is dropped"},
      {"@639:A", {639}, "the last column's poll still sees the key"},
      {"@100:<Alt+A>,<Alt+Enter>,A",
       {100, 639},
       "Alt+A stops the image, the drain stops at the dropped Alt+Enter, A is then read"},
      {"@5:<Ctrl+Break> @10:x", {10}, "the break key never stops an image"},
      {"@5:x @3:y", {5}, "a column the stopped image never reached: the input has ended"},
      {"@5:<Ctrl+Break> @3:y A", {639}, "@3 waits for the next image, which never comes"},
      {"A @5:<Ctrl+Break> A", {639, 639, 639}, "a dropped key typed during drawing"},
      {"<Alt+Enter> <Ctrl+Break> A", {639, 639}, "dropped keys while waiting are passed over"},
      {"A*3 @5:<Esc>", {639, 639, 639, 5}, "A*3 is three A's; the image of the third is stopped"},
      {"A @5:<Ctrl+Break>*2 @5:x", {639, 5}, "copies of an @ token are typed in its column"},
      {"@639:<Alt+Enter>,<Alt+Enter>,<Alt+Enter>,A",
       {639, 639},
       "the script ends only after the A behind the dropped keys has been read"},
      {"@639:<Alt+Enter>,<Alt+Enter>,<Alt+Enter>,A B",
       {639, 639},
       "B is typed when the program waits again, not while A is still in the buffer"},
  };
  for (const Case& c : cases) {
    const ScriptRun run = RunScript(c.script);
    EXPECT_EQ(run.outcome.exit_status, 0) << c.script;
    EXPECT_EQ(run.outcome.report, "") << c.script;
    // Comparing the whole list also catches an image too many or too few.
    EXPECT_EQ(run.images, c.images) << c.script << ": " << c.why;
    EXPECT_EQ(run.restores, 1) << c.script;
  }
}

TEST(HeadlessDisplay, TheScriptIsTypedToTheEndOrUntilEsc) {
  // Esc typed during drawing only stops the image; the A after it is typed.
  EXPECT_EQ(RunScript("A @5:<Esc> A").tokens_typed, 3u);
  // Here Esc meets a waiting program and ends it, so both A's behind it stay untyped.
  EXPECT_EQ(RunScript("<Esc> A A").tokens_typed, 1u);
  EXPECT_EQ(RunScript("a b c").tokens_typed, 3u);
}

TEST(HeadlessDisplay, AnAtTokenWaitsForItsColumnInTheNextImage) {
  // @3 has its turn once A is typed after image 0, and stops image 1.
  const ScriptRun run = RunScript("@5:<Ctrl+Break> A @3:<Esc>");
  EXPECT_EQ(run.images, (std::vector<std::int32_t>{639, 3}));
  // Columns 5 and 300 rise, so image 0 serves both tokens; column 3 has passed by then. That token
  // is still at the head of the script when the program waits, so the A behind it is never reached
  // and image 0 stays the only one.
  const ScriptRun next = RunScript("@5:<Ctrl+Break> @300:<Ctrl+Break> @3:<Alt+F1> A @4:x");
  EXPECT_EQ(next.images, (std::vector<std::int32_t>{639}))
      << "an @ token whose image ended before its column ends the input when waiting";
}

TEST(HeadlessDisplay, AScriptThatCannotBeReadToItsEndEndsTheRunAndIsTheFailureOnClosing) {
  // The text gives two whole tokens and then fails instead of ending.
  HeadlessDisplay display(KeyScriptReader(std::make_unique<FailingText>("A A ")));
  ColumnSpy spy(display);
  auto machine = std::make_unique<Machine>(PlatformLinks{display.keys(), spy});
  const RunOutcome outcome = RunProgram(*machine);
  // To the running program the failure looks like the end of its input, so the status is 0; only
  // Close below tells the two apart.
  EXPECT_EQ(outcome.exit_status, 0);
  // Image 0, and one more for each A.
  EXPECT_EQ(spy.images, (std::vector<std::int32_t>{639, 639, 639}))
      << "the tokens read before the failure are typed";
  EXPECT_EQ(spy.restores, 1);
  const Result<void> closed = display.Close();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.failure().message, FailingText::kMessage);
  EXPECT_EQ(closed.failure().cause, EIO);
}

}  // namespace
}  // namespace ripple
