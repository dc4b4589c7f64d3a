// Columns of the field held back from the screen: every held pixel lands
// where it belongs and nothing else changes, and a run whose presenter
// does not look at each column ends every image, stopped, failed or
// whole, on the same screen as a run whose presenter does.
#include "display/held_columns.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "display/run_display.h"
#include "fake_platform.h"

namespace ripple::testing {
namespace {

constexpr std::uint8_t kUntouched = 0xEE;  // no colour index looks like it

std::uint8_t Pattern(int x, int y) {
  return static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) & 0x0F);
}

struct HeldCase {
  const char* what;
  std::int32_t rows;
  std::int32_t first;     // the first column held
  std::int32_t whole;     // columns held whole, one after another
  std::int32_t partial;   // rows of one more column, or 0
  std::int32_t again_at;  // a second run of columns from here (-1: none)
  std::int32_t again;     // and how many
};

const HeldCase kHeldCases[] = {
    {"one pixel", 1, 0, 1, 0, -1, 0},
    {"fewer rows and columns than a block", 15, 3, 17, 0, -1, 0},
    {"one block", 16, 0, 16, 0, -1, 0},
    {"a row past a block", 17, 0, 64, 0, -1, 0},
    {"four blocks of rows exactly", 64, 0, 32, 0, -1, 0},
    {"a row short of eight blocks of rows", 127, 16, 48, 0, -1, 0},
    {"the field's rows, the last band", 201, 576, 64, 0, -1, 0},
    {"a band and a column more", 201, 0, 65, 0, -1, 0},
    {"a column cut short", 201, 10, 63, 100, -1, 0},
    {"the tallest columns, over two bands", 480, 0, 130, 479, -1, 0},
    {"up to the right edge", 200, 635, 5, 0, -1, 0},
    {"a gap between two runs", 40, 0, 10, 0, 20, 10},
    {"a run in the middle of a band", 33, 100, 3, 7, 200, 70},
};

void PrintTo(const HeldCase& c, std::ostream* out) {
  *out << c.what;
}

class HeldColumnsTest : public ::testing::TestWithParam<HeldCase> {};

void Hold(HeldColumns& held, std::int32_t first, std::int32_t count, std::int32_t rows) {
  for (std::int32_t x = first; x < first + count; ++x) {
    std::uint8_t* column = held.Column(x);
    for (std::int32_t y = 0; y < rows; ++y) column[y] = Pattern(x, y);
    held.Stored(rows);
  }
}

TEST_P(HeldColumnsTest, EveryHeldPixelLandsInItsPlaceAndNoOtherChanges) {
  const HeldCase& c = GetParam();
  auto screen = std::make_unique<ScreenState>();
  screen->surface.fill(kUntouched);
  std::vector<std::int32_t> rows_of(kScreenWidth, 0);
  {
    HeldColumns held(*screen, c.rows);
    Hold(held, c.first, c.whole, c.rows);
    for (std::int32_t x = c.first; x < c.first + c.whole; ++x) rows_of[x] = c.rows;
    if (c.partial > 0) {
      const std::int32_t x = c.first + c.whole;
      std::uint8_t* column = held.Column(x);
      // Two stores, as a column with the trace between its halves has.
      for (std::int32_t y = 0; y < c.partial; ++y) column[y] = Pattern(x, y);
      held.Stored(c.partial / 2);
      held.Stored(c.partial);
      rows_of[x] = c.partial;
    }
    if (c.again_at >= 0) {
      Hold(held, c.again_at, c.again, c.rows);
      for (std::int32_t x = c.again_at; x < c.again_at + c.again; ++x) rows_of[x] = c.rows;
    }
  }
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t expected = y < rows_of[x] ? Pattern(x, y) : kUntouched;
      const std::uint8_t found = screen->surface[y * kScreenWidth + x];
      if (found != expected && wrong++ < 3) {
        ADD_FAILURE() << c.what << ": (" << x << ", " << y << ") holds " << int{found}
                      << ", expected " << int{expected};
      }
    }
  }
  EXPECT_EQ(wrong, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldColumnsTest, ::testing::ValuesIn(kHeldCases));

TEST(HeldColumns, AFullBandIsOnTheScreenBeforeTheNextColumnIsAskedFor) {
  auto screen = std::make_unique<ScreenState>();
  screen->surface.fill(kUntouched);
  HeldColumns held(*screen, 20);
  Hold(held, 0, HeldColumns::kBand, 20);
  EXPECT_EQ(screen->surface[19 * kScreenWidth + 63], Pattern(63, 19));
  Hold(held, HeldColumns::kBand, 1, 20);
  EXPECT_EQ(screen->surface[64], kUntouched) << "the next band's first column is still held";
}

// Whole runs of the program, one presenter watching each column and one
// not, with the same keys.
struct PairedRuns {
  FakeMachine watched;
  FakeMachine held;

  PairedRuns() {
    watched.platform.WatchColumns(true);
    for (FakeMachine* run : {&watched, &held}) run->platform.KeepSnapshots();
  }
  template <typename Action>
  void ForBoth(Action action) {
    action(watched);
    action(held);
  }
  void Run() {
    ForBoth([](FakeMachine& run) { RunProgram(*run); });
  }
  void ExpectSameImages(const char* what) {
    ASSERT_EQ(watched.platform.snapshots().size(), held.platform.snapshots().size()) << what;
    for (std::size_t k = 0; k < held.platform.snapshots().size(); ++k) {
      EXPECT_TRUE(held.platform.snapshots()[k] == watched.platform.snapshots()[k])
          << what << ": image " << k;
    }
  }
};

TEST(HeldColumnsInARun, AnImageStoppedAtAnyColumnIsTheSameWatchedOrNot) {
  for (const int column : {0, 15, 16, 63, 64, 65, 200, 638}) {
    PairedRuns runs;
    runs.ForBoth([&](FakeMachine& run) {
      run.platform.TypeDuring(0, column, {Char('x')});
      run.platform.TypeWhenWaiting({Char('A')});
      run.platform.TypeDuring(1, column + 1, {Char('x')});
    });
    runs.Run();
    ASSERT_EQ(runs.held.platform.last_columns(), (std::vector<std::int32_t>{column, column + 1}));
    runs.ExpectSameImages(("stopped after column " + std::to_string(column)).c_str());
  }
}

TEST(HeldColumnsInARun, AWatchingPresenterSeesEachColumnWholeAndTheNextNotYetDrawn) {
  FakeMachine run;
  run.platform.WatchColumns(true);
  run.platform.KeepSnapshots();
  std::vector<std::array<std::uint8_t, 201>> seen(kScreenWidth);
  std::vector<bool> next_blank(kScreenWidth, false);
  run.platform.OnColumnDrawn([&](const ScreenState& screen, std::int32_t x) {
    if (run.platform.images_ended() != 0) return;
    bool blank = true;
    for (int y = 0; y <= 200; ++y) {
      seen[x][y] = screen.surface[y * kScreenWidth + x];
      if (x + 1 < kScreenWidth) blank = blank && screen.surface[y * kScreenWidth + x + 1] == 6;
    }
    next_blank[x] = blank;
  });
  RunProgram(*run);
  ASSERT_EQ(run.platform.snapshots().size(), 1u);
  const auto& image = run.platform.snapshots()[0];
  for (int x = 0; x < kScreenWidth; ++x) {
    for (int y = 0; y <= 200; ++y) {
      ASSERT_EQ(seen[x][y], image[y * kScreenWidth + x]) << "(" << x << ", " << y << ")";
    }
    if (x + 1 < kScreenWidth) {
      EXPECT_TRUE(next_blank[x]) << "column " << x + 1;
    }
  }
}

TEST(HeldColumnsInARun, AFailureAfterAColumnLeavesTheSameScreenWatchedOrNot) {
  FakeMachine whole;
  whole.platform.KeepSnapshots();
  RunProgram(*whole);
  ASSERT_EQ(whole.platform.snapshots().size(), 1u);
  const auto& image = whole.platform.snapshots()[0];

  PairedRuns runs;
  runs.ForBoth([](FakeMachine& run) {
    run.platform.OnColumnDrawn([](const ScreenState&, std::int32_t x) {
      if (x == 100) throw std::runtime_error("the display went away");
    });
  });
  runs.Run();
  EXPECT_EQ(runs.held.platform.text_mode_restores(), 1);
  EXPECT_TRUE(runs.held->screen.surface == runs.watched->screen.surface);
  // Columns up to 100 whole, the rest of the field still the background.
  for (int y = 0; y <= 200; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * kScreenWidth + x);
      ASSERT_EQ(runs.held->screen.surface[at], x <= 100 ? image[at] : 6) << x << ", " << y;
    }
  }
}

TEST(HeldColumnsInARun, ATraceThatReachesIntoTheFieldIsDrawnInTheSameOrder) {
  // The trace's baseline moved up into the field, where its bars and its
  // curve cross the field's own pixels: the columns go to the screen one
  // at a time again, and the pixels where both fall are the last drawn.
  for (const std::int16_t baseline : {150, 230, 262}) {
    PairedRuns runs;
    runs.ForBoth([&](FakeMachine& run) {
      run.platform.OnImageEnded([&run, baseline] { run->display.scene.trace_baseline = baseline; });
      run.platform.TypeWhenWaiting({Char('A')});
    });
    runs.Run();
    ASSERT_EQ(runs.held.platform.snapshots().size(), 2u);
    runs.ExpectSameImages(("baseline " + std::to_string(baseline)).c_str());
  }
}

}  // namespace
}  // namespace ripple::testing
