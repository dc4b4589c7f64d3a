// The player on a clock of its own: the whole program run with keys and
// the player's own keys arriving at given times, and the time each image
// began compared with what the rate says.
#include "input/player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "display/run_display.h"
#include "fake_platform.h"

namespace ripple::testing {
namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr KeyPair kUserA{'a', 0x1E};

// Time that passes only while the program waits: drawing takes none. The
// keyboard is the fake platform's, with keys typed (or the player's keys
// pressed) at given times; once nothing more is to come, the input ends.
class Timeline : public KeySource, public ColumnWait {
 public:
  explicit Timeline(FakePlatform& platform) : platform_(platform) {}

  void At(std::int64_t time_us, std::function<void()> event) {
    events_.emplace(time_us, std::move(event));
  }

  bool KeyAvailable() override { return platform_.KeyAvailable(); }
  KeyPair ReadKey() override { return platform_.ReadKey(); }
  bool InputEnded() override { return ended_ && !platform_.KeyAvailable(); }
  void WaitForKey() override {
    ++waits;
    if (events_.empty()) {
      ended_ = true;
      return;
    }
    FireNext();
  }

  std::int64_t NowUs() override { return now_us; }
  void WaitUntil(const ScreenState&, std::int64_t deadline_us) override {
    if (!events_.empty() && events_.begin()->first <= deadline_us) {
      FireNext();
    } else {
      now_us = std::max(now_us, deadline_us);
    }
  }

  std::int64_t now_us = 0;
  int waits = 0;

 private:
  void FireNext() {
    const auto next = events_.begin();
    now_us = std::max(now_us, next->first);
    const std::function<void()> event = next->second;
    events_.erase(next);
    event();
  }

  FakePlatform& platform_;
  std::multimap<std::int64_t, std::function<void()>> events_;
  bool ended_ = false;
};

// One run of the program with a player starting at `rate` (or paused).
struct PlayedRun {
  explicit PlayedRun(std::optional<int> rate) : player(timeline, platform, timeline, rate) {
    platform.OnColumnDrawn([this](const ScreenState&, std::int32_t column) {
      if (column == 0) began_us.push_back(timeline.now_us);
    });
  }

  void TypeAt(std::int64_t time_us, KeyPair key) {
    timeline.At(time_us, [this, key] { platform.buffer().Push(key); });
  }
  void PressAt(std::int64_t time_us, PresenterAction action) {
    timeline.At(time_us, [this, action] { player.PlayerKey(action); });
  }

  RunOutcome Run() {
    auto machine =
        std::make_unique<Machine>(PlatformLinks{player, player, nullptr, nullptr, &platform});
    return RunProgram(*machine);
  }

  FakePlatform platform;
  Timeline timeline{platform};
  Player player;
  std::vector<std::int64_t> began_us;  // when each image's first column was drawn
};

std::vector<std::int64_t> Every(std::int64_t step_us, int count, std::int64_t from_us = 0) {
  std::vector<std::int64_t> times;
  for (int k = 0; k < count; ++k) times.push_back(from_us + k * step_us);
  return times;
}

TEST(Player, TypesAWhenTheProgramWaitsOnceTheRatesTimeHasPassed) {
  for (const int rate : {1, 8, 60}) {
    PlayedRun run(rate);
    run.TypeAt(2 * kSecond, kEsc);
    ASSERT_EQ(run.Run().exit_status, 0);
    // Images begin 1/N s apart: image 0 at once, then one for each A, up
    // to the Esc, which comes first when both are due together.
    const std::int64_t step = kSecond / rate;
    EXPECT_EQ(run.began_us, Every(step, static_cast<int>((2 * kSecond + step - 1) / step))) << rate;
    // Every image shown is complete.
    for (const std::int32_t last : run.platform.last_columns()) EXPECT_EQ(last, 639) << rate;
  }
}

TEST(Player, SpacePausesAndPlaysAgainFromTheNextWait) {
  PlayedRun run(8);
  run.PressAt(300000, PresenterAction::kPlayOrPause);
  run.PressAt(800000, PresenterAction::kPlayOrPause);
  run.TypeAt(1000000, kEsc);
  ASSERT_EQ(run.Run().exit_status, 0);
  // 0, 125 and 250 ms; paused at 300; at 800 the image before began long
  // ago, so the next comes at once, and the one after 125 ms later.
  EXPECT_EQ(run.began_us, (std::vector<std::int64_t>{0, 125000, 250000, 800000, 925000}));
  EXPECT_TRUE(run.player.state().playing);
}

TEST(Player, PausedAtTheStartItTypesNothing) {
  PlayedRun run(std::nullopt);
  run.TypeAt(5 * kSecond, kEsc);
  ASSERT_EQ(run.Run().exit_status, 0);
  EXPECT_EQ(run.began_us, std::vector<std::int64_t>{0});
  EXPECT_EQ(run.timeline.now_us, 5 * kSecond) << "the wait lasted until Esc";
}

TEST(Player, TheUsersAWhilePlayingShowsTheNextImageAndPauses) {
  PlayedRun run(4);
  run.TypeAt(600000, kUserA);
  run.TypeAt(3 * kSecond, kEsc);
  ASSERT_EQ(run.Run().exit_status, 0);
  EXPECT_EQ(run.began_us, (std::vector<std::int64_t>{0, 250000, 500000, 600000}));
  EXPECT_FALSE(run.player.state().playing);
}

TEST(Player, AKeyThatStopsAnImageLeavesThePlayingAsItWas) {
  PlayedRun run(10);
  // Typed during image 2: it stops that image after column 100, and the
  // drain takes it; the next A still waits for 1/10 s after image 2 began.
  run.platform.TypeDuring(2, 100, {Char('x')});
  run.TypeAt(450000, kEsc);
  ASSERT_EQ(run.Run().exit_status, 0);
  EXPECT_EQ(run.began_us, Every(100000, 5));
  EXPECT_EQ(run.platform.last_columns(), (std::vector<std::int32_t>{639, 639, 100, 639, 639}));
  EXPECT_TRUE(run.player.state().playing);
}

TEST(Player, AnEscThatStopsAnImagePausesSoThatTheNextEscEnds) {
  PlayedRun run(10);
  // Typed during image 2, Esc stops it after column 100 and the drain takes
  // it, as ever; the player then types nothing more, so where drawing takes
  // the whole period the second Esc still finds the program waiting.
  run.platform.TypeDuring(2, 100, {kEsc});
  run.TypeAt(kSecond, kEsc);
  ASSERT_EQ(run.Run().exit_status, 0);
  EXPECT_EQ(run.began_us, Every(100000, 3));
  EXPECT_EQ(run.platform.last_columns(), (std::vector<std::int32_t>{639, 639, 100}));
  EXPECT_FALSE(run.player.state().playing);
}

TEST(Player, PlusAndMinusChangeTheRateOneStepAndTellThePresenter) {
  struct StateSpy : Presenter {
    bool OpenGraphicsMode() override { return true; }
    void ColumnDrawn(const ScreenState&, std::int32_t) override {}
    void ImageEnded(const ScreenState&) override {}
    void RestoreTextMode(const ScreenState&) override {}
    void PlayStateChanged(const PlayState& state) override { states.push_back(state); }
    std::vector<PlayState> states;
  };
  FakePlatform platform;
  Timeline timeline(platform);
  StateSpy spy;
  Player player(timeline, spy, timeline, 8);
  ASSERT_TRUE(player.OpenGraphicsMode());
  player.PlayerKey(PresenterAction::kPlayFaster);
  player.PlayerKey(PresenterAction::kPlayOrPause);
  player.PlayerKey(PresenterAction::kPlaySlower);
  player.PlayerKey(PresenterAction::kPlaySlower);
  EXPECT_EQ(spy.states,
            (std::vector<PlayState>{{true, 8}, {true, 10}, {false, 10}, {false, 8}, {false, 6}}));
}

TEST(Player, StepsTheRateAlongItsStepsFromAnyRate) {
  const struct {
    int rate;
    int faster;
    int slower;
  } cases[] = {
      {1, 2, 1},    {2, 3, 1},    {6, 8, 5},    {7, 8, 6},    {8, 10, 6},
      {16, 20, 15}, {30, 40, 25}, {59, 60, 50}, {60, 60, 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FasterPlay(c.rate), c.faster) << c.rate;
    EXPECT_EQ(SlowerPlay(c.rate), c.slower) << c.rate;
  }
}

TEST(Player, ARecordingWhilePlayingHoldsThePicturesOfAScriptOfTheSameAs) {
  PlayedRun played(20);
  played.platform.KeepSnapshots();
  played.TypeAt(210000, kEsc);
  ASSERT_EQ(played.Run().exit_status, 0);

  FakeMachine typed;
  typed.platform.KeepSnapshots();
  typed.platform.TypeWhenWaiting({Char('A'), Char('A'), Char('A'), Char('A'), kEsc});
  ASSERT_EQ(RunProgram(*typed).exit_status, 0);

  ASSERT_EQ(played.platform.snapshots().size(), 5u);
  EXPECT_TRUE(played.platform.snapshots() == typed.platform.snapshots());
}

}  // namespace
}  // namespace ripple::testing
