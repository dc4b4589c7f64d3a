// Pacing: when each column is due, and a paced run of the real display loop
// on a clock that only moves when the program waits.
#include "display/column_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "display/run_display.h"
#include "fake_platform.h"

namespace ripple::testing {
namespace {

TEST(ColumnPace, EachColumnIsDueOneNthOfASecondAfterTheOneBefore) {
  struct Case {
    std::int64_t pace;
    std::int32_t column;
    std::int64_t due_us;  // after the image began at 5 s
  };
  const Case cases[] = {
      {1, 0, 6000000},         {1, 639, 645000000}, {100, 0, 5010000},    {100, 319, 8200000},
      {3, 0, 5333334},         {3, 2, 6000000},     {7, 5, 5857143},      {1000000, 0, 5000001},
      {1000000, 639, 5000640}, {640, 639, 6000000}, {999999, 0, 5000002},
  };
  for (const Case& c : cases) {
    ColumnPace pace(c.pace);
    pace.StartImage(5000000);
    EXPECT_EQ(pace.NextColumnDue(c.column), c.due_us) << c.pace << " columns a second";
  }
}

TEST(ColumnPace, CountsTheNextColumnFromTheMomentItIsDue) {
  for (const std::int64_t columns_per_second : {1, 3, 7, 60, 640, 12345, 999999, 1000000}) {
    ColumnPace pace(columns_per_second);
    pace.StartImage(-777);
    EXPECT_EQ(pace.ColumnsAllowed(-777), 1) << "the first column at once";
    EXPECT_EQ(pace.ColumnsAllowed(-100000000), 1) << "a clock read before the start";
    for (std::int32_t column = 0; column < 640; ++column) {
      const std::int64_t due = pace.NextColumnDue(column);
      ASSERT_EQ(pace.ColumnsAllowed(due - 1), column + 1) << columns_per_second << " " << column;
      ASSERT_EQ(pace.ColumnsAllowed(due), column + 2) << columns_per_second << " " << column;
    }
  }
  // A hundred years into one image, at the fastest pace: no overflow.
  ColumnPace fastest(1000000);
  fastest.StartImage(0);
  const std::int64_t century_us = std::int64_t{100} * 365 * 24 * 3600 * 1000000;
  EXPECT_EQ(fastest.ColumnsAllowed(century_us), century_us + 1);
}

// A clock that moves only when the program waits, and keys that arrive at
// given moments, as a person types them.
class ClockedWait : public ColumnWait {
 public:
  explicit ClockedWait(FakePlatform& keyboard) : keyboard_(keyboard) {}

  void TypeAt(std::int64_t at_us, KeyPair key) { typed_.push_back({at_us, key}); }
  void EndInputAt(std::int64_t at_us) { input_ends_us_ = at_us; }

  std::int64_t NowUs() override { return now_us_; }
  void WaitUntil(const ScreenState&, std::int64_t deadline_us) override {
    ++waits_;
    std::int64_t next = deadline_us;
    for (const auto& [at_us, key] : typed_) {
      if (at_us > now_us_) next = std::min(next, at_us);
    }
    if (input_ends_us_ > now_us_) next = std::min(next, input_ends_us_);
    // A wait may wake early for nothing: a fraction of the way, now and then.
    if (waits_ % 3 == 0 && next - now_us_ > 2) next = now_us_ + (next - now_us_) / 2;
    for (const auto& [at_us, key] : typed_) {
      if (at_us > now_us_ && at_us <= next) keyboard_.buffer().Push(key);
    }
    if (input_ends_us_ > now_us_ && input_ends_us_ <= next) ended_ = true;
    now_us_ = next;
  }

  bool ended() const { return ended_; }
  long waits() const { return waits_; }

 private:
  FakePlatform& keyboard_;
  std::vector<std::pair<std::int64_t, KeyPair>> typed_;
  std::int64_t input_ends_us_ = -1;
  std::int64_t now_us_ = 1000;
  long waits_ = 0;
  bool ended_ = false;
};

// The fake keyboard, which also ends when the clock says so.
class EndingKeys : public KeySource {
 public:
  EndingKeys(FakePlatform& keys, const ClockedWait& clock) : keys_(keys), clock_(clock) {}
  bool KeyAvailable() override { return keys_.KeyAvailable(); }
  KeyPair ReadKey() override { return keys_.ReadKey(); }
  bool InputEnded() override { return clock_.ended() || keys_.InputEnded(); }
  void WaitForKey() override { keys_.WaitForKey(); }

 private:
  FakePlatform& keys_;
  const ClockedWait& clock_;
};

struct PacedRun {
  RunOutcome outcome;
  std::vector<std::array<std::uint8_t, kScreenWidth * kScreenHeight>> pictures;
  std::vector<std::int32_t> last_columns;
  std::uint32_t random_after = 0;
  std::int64_t ended_at_us = 0;
};

// The same keys typed when waiting, with or without a pace; `during` types
// into a given column of a given image, as the unpaced reference run.
PacedRun RunWithPace(std::optional<std::int64_t> pace, std::vector<KeyPair> when_waiting,
                     void (*prepare)(FakePlatform&, ClockedWait&)) {
  FakePlatform platform;
  platform.KeepSnapshots();
  platform.TypeWhenWaiting(std::move(when_waiting));
  ClockedWait clock(platform);
  if (prepare != nullptr) prepare(platform, clock);
  EndingKeys keys(platform, clock);
  std::optional<PacedPresenter> paced;
  Presenter* presenter = &platform;
  if (pace) presenter = &paced.emplace(platform, keys, clock, ColumnPace(*pace));
  auto machine =
      std::make_unique<Machine>(PlatformLinks{keys, *presenter, nullptr, nullptr, &platform});
  PacedRun run;
  run.outcome = RunProgram(*machine);
  run.pictures = platform.snapshots();
  run.last_columns = platform.last_columns();
  run.random_after = machine->random.value;
  run.ended_at_us = clock.NowUs();
  return run;
}

TEST(PacedPresenter, DrawsTheSamePicturesAsAnUnpacedRunInSixHundredFortyStepsAnImage) {
  const auto stop_image_one = [](FakePlatform& platform, ClockedWait&) {
    platform.TypeDuring(1, 200, {Char('q')});
  };
  const PacedRun unpaced = RunWithPace(std::nullopt, {Char('A'), Char('A'), kEsc}, stop_image_one);
  const PacedRun paced = RunWithPace(640, {Char('A'), Char('A'), kEsc}, stop_image_one);
  ASSERT_EQ(paced.outcome.exit_status, 0) << paced.outcome.report;
  ASSERT_EQ(unpaced.pictures.size(), 3u);
  EXPECT_EQ(paced.last_columns, (std::vector<std::int32_t>{639, 200, 639}));
  EXPECT_TRUE(paced.pictures == unpaced.pictures);
  EXPECT_EQ(paced.random_after, unpaced.random_after);
  // At 640 columns a second an image takes a second; the stopped one, whose
  // key came with column 200, waited after columns 0 to 199 only. The waits
  // for a key take no time on this clock.
  EXPECT_EQ(paced.ended_at_us - 1000, 1000000 + 200 * 1000000 / 640 + 1000000);
}

TEST(PacedPresenter, AKeyTypedHalfwayStopsTheImageAfterTheColumnBeingDrawn) {
  // At 100 columns a second, column 320 is drawn from 3.20 s to 3.21 s after
  // the image begins (at 1 ms on this clock).
  const PacedRun typed = RunWithPace(100, {kEsc}, [](FakePlatform&, ClockedWait& clock) {
    clock.TypeAt(1000 + 3205000, Char('x'));
  });
  const PacedRun reference = RunWithPace(
      std::nullopt, {kEsc},
      [](FakePlatform& platform, ClockedWait&) { platform.TypeDuring(0, 320, {Char('x')}); });
  EXPECT_EQ(typed.outcome.exit_status, 0);
  EXPECT_EQ(typed.last_columns, (std::vector<std::int32_t>{320}));
  EXPECT_TRUE(typed.pictures == reference.pictures);
  EXPECT_EQ(typed.ended_at_us, 1000 + 3205000) << "the stop and the Esc after it wait for nothing";
}

TEST(PacedPresenter, AClosedInputEndsThePacedImageWithoutWaitingItOut) {
  const PacedRun closed = RunWithPace(
      10, {Char('A')}, [](FakePlatform&, ClockedWait& clock) { clock.EndInputAt(1000 + 5000000); });
  EXPECT_EQ(closed.outcome.exit_status, 0);
  EXPECT_EQ(closed.ended_at_us, 1000 + 5000000);
  EXPECT_EQ(closed.pictures.size(), 0u) << "ended inside image 0, before it ended";
}

}  // namespace
}  // namespace ripple::testing
