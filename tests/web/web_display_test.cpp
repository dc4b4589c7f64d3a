// The web display on a fake page: what reaches the canvas and #status,
// when the loop hands the thread to the browser, and the keys typed while
// the browser has it.
#include "platform/web/web_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "column_spy.h"
#include "display/column_pace.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "input/player.h"
#include "reference_images.h"

namespace ripple {

void PrintTo(const PageStatus& status, std::ostream* out) {
  static const char* const kNames[] = {"drawing", "waiting", "ended"};
  *out << "{" << kNames[static_cast<int>(status.state)] << ", " << status.images_ended << ", \""
       << status.caption << "\"}";
}

namespace testing {
namespace {

constexpr std::size_t kPictureBytes = std::size_t{kScreenWidth} * kScreenHeight * 4;

// The program waited for a key after the last one the test typed.
struct WaitedPastTheLastKey {};

const BrowserKey kLowerA{"KeyA", "a", {}};
const BrowserKey kUpperA{"KeyA", "A", {.shift = true}};
const BrowserKey kB{"KeyB", "b", {}};
const BrowserKey kX{"KeyX", "x", {}};
const BrowserKey kEsc{"Escape", "Escape", {}};

// A page whose clock moves on by a fixed step at every look and another at
// every display refresh, whose browser shows a refresh every 1/60 s of that
// clock, and whose user types when the program waits or while the browser
// has the thread.
class FakePage : public WebPage {
 public:
  explicit FakePage(double ms_per_look = 0.0, double ms_per_refresh = 0.0)
      : ms_per_look_(ms_per_look), ms_per_refresh_(ms_per_refresh) {}

  double NowMs() override {
    ++clock_reads;
    return now_ms_ += ms_per_look_;
  }
  void ShowPicture(const std::uint8_t* rgba) override {
    picture.assign(rgba, rgba + kPictureBytes);
    ++pictures;
    picture_refresh_ = RefreshesBy(now_ms_);
  }
  void ShowBorder(Rgb8 colour) override { border = colour; }
  void ShowStatus(const PageStatus& status) override { statuses.push_back(status); }
  std::optional<BrowserKey> TakeKeyEvent() override {
    if (arrived_.empty()) return std::nullopt;
    BrowserKey key = arrived_.front();
    arrived_.pop_front();
    return key;
  }
  void YieldUntilRefresh() override {
    now_ms_ += ms_per_refresh_;
    refresh_times_ms.push_back(now_ms_);
    pictures_at_refreshes.push_back(pictures);
    const auto typed = typed_at_refresh.find(refresh_times_ms.size());
    if (typed != typed_at_refresh.end()) arrived_.push_back(typed->second);
  }
  void YieldToBrowser() override {
    turn_times_ms.push_back(now_ms_);
    pictures_at_turns.push_back(pictures);
    const auto typed = typed_at_turn.find(turn_times_ms.size());
    if (typed != typed_at_turn.end()) arrived_.push_back(typed->second);
  }
  bool PictureWanted() override { return RefreshesBy(now_ms_) > picture_refresh_; }
  void ShowPlayState(const PlayState& state) override { play_states.push_back(state); }
  void YieldUntilKeyEvent() override {
    ++key_waits;
    pictures_at_key_waits.push_back(pictures);
    if (key_waits == 1) picture_at_first_key_wait = picture;
    if (typed_when_waiting.empty()) throw WaitedPastTheLastKey{};
    arrived_.push_back(typed_when_waiting.front());
    typed_when_waiting.pop_front();
  }

  // What the user types: one key each time the program waits, and keys
  // typed during the refresh yields and during the yields between slices,
  // each counted from 1.
  std::deque<BrowserKey> typed_when_waiting;
  std::map<std::size_t, BrowserKey> typed_at_refresh;
  std::map<std::size_t, BrowserKey> typed_at_turn;

  std::vector<std::uint8_t> picture;
  int pictures = 0;
  std::optional<Rgb8> border;
  std::vector<PageStatus> statuses;
  std::vector<PlayState> play_states;
  std::vector<double> refresh_times_ms;
  std::vector<int> pictures_at_refreshes;
  std::vector<double> turn_times_ms;
  std::vector<int> pictures_at_turns;
  std::vector<int> pictures_at_key_waits;
  std::vector<std::uint8_t> picture_at_first_key_wait;
  int key_waits = 0;
  int clock_reads = 0;

 private:
  // The refreshes the browser has shown by a time.
  static long RefreshesBy(double ms) { return std::lround(std::floor(ms / kBrowserRefreshMs)); }
  static constexpr double kBrowserRefreshMs = 1000.0 / 60.0;

  double ms_per_look_;
  double ms_per_refresh_;
  double now_ms_ = 0.0;
  long picture_refresh_ = -1;  // the refresh the last picture came in
  std::deque<BrowserKey> arrived_;
};

struct WebRun {
  explicit WebRun(FakePage& page, std::optional<std::string> script = std::nullopt)
      : display(page, std::move(script)),
        machine(std::make_unique<Machine>(PlatformLinks{display.keys(), display.presenter()})) {}
  RunOutcome Run() { return RunProgram(*machine); }
  WebDisplay display;
  std::unique_ptr<Machine> machine;
};

// The same on a page paced at so many columns a second, as ?pace=N runs it.
struct PacedWebRun {
  PacedWebRun(FakePage& page, std::int64_t columns_per_second)
      : display(page, std::nullopt),
        spy(display.presenter()),
        paced(spy, display.keys(), *display.column_wait(), ColumnPace(columns_per_second)),
        machine(std::make_unique<Machine>(PlatformLinks{display.keys(), paced})) {}
  RunOutcome Run() { return RunProgram(*machine); }

  WebDisplay display;
  ColumnSpy spy;
  PacedPresenter paced;
  std::unique_ptr<Machine> machine;
};

// A display refresh at 60 Hz.
constexpr double kRefreshMs = 1000.0 / 60.0;

// The grey of a colour index after the ramp, straight from the DAC's
// 6-bit value: round(v * 255 / 63).
std::uint8_t RampGrey(int index) {
  return static_cast<std::uint8_t>(std::lround((63 - 4 * index) * 255.0 / 63.0));
}

std::uint8_t GreyAt(const std::vector<std::uint8_t>& rgba, int x, int y) {
  return rgba[(static_cast<std::size_t>(y) * kScreenWidth + x) * 4];
}

// Every pixel a grey of the ramp, the same in all three channels, opaque,
// and the grey of the surface's index at that pixel.
void ExpectPictureShowsSurface(const std::vector<std::uint8_t>& rgba, const ScreenState& screen) {
  ASSERT_EQ(rgba.size(), kPictureBytes);
  int mismatches = 0;
  for (std::size_t at = 0; at < screen.surface.size(); ++at) {
    const std::uint8_t* p = &rgba[at * 4];
    const std::uint8_t grey = RampGrey(screen.surface[at]);
    if (p[0] != grey || p[1] != grey || p[2] != grey || p[3] != 0xFF) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(WebDisplay, KeysTypedAtTheWaitsStepTheImagesAndEscEnds) {
  FakePage page;
  page.typed_when_waiting = {kLowerA, kUpperA, kB, kEsc};
  WebRun run(page);
  const RunOutcome outcome = run.Run();
  EXPECT_EQ(outcome.exit_status, 0);
  using S = RunState;
  const std::vector<PageStatus> expected = {
      {S::kDrawing, 0, "Image No. 0 / 16"}, {S::kWaiting, 1, "Image No. 0 / 16"},
      {S::kDrawing, 1, "Image No. 1 / 16"}, {S::kWaiting, 2, "Image No. 1 / 16"},
      {S::kDrawing, 2, "Image No. 2 / 16"}, {S::kWaiting, 3, "Image No. 2 / 16"},
      {S::kEnded, 3, "Image No. 2 / 16"},
  };
  EXPECT_EQ(page.statuses, expected);
  // One wait after each image and one after the ignored b, each showing
  // the picture first; nothing yields while the clock stands still.
  EXPECT_EQ(page.key_waits, 4);
  EXPECT_EQ(page.pictures_at_key_waits, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(page.refresh_times_ms.empty());
  // The canvas keeps the last picture when the program ends.
  ExpectPictureShowsSurface(page.picture, run.machine->screen);
  EXPECT_EQ(run.machine->display.frame_index, 2);
  ASSERT_TRUE(page.border.has_value());
  EXPECT_EQ(*page.border, (Rgb8{0, 0, 0}));
}

// ?start=N: each of the first N images is drawn to its end before the
// next A, and only then does the page wait for the browser's keys.
TEST(WebDisplay, StartingAtAnImageDrawsEveryImageBeforeItInFullThenWaitsForKeys) {
  FakePage page;
  page.typed_when_waiting = {kLowerA, kEsc};
  WebRun run(page);
  run.display.TypeAAtWaits(3);
  const RunOutcome outcome = run.Run();
  EXPECT_EQ(outcome.exit_status, 0);
  using S = RunState;
  std::vector<PageStatus> expected;
  for (int image = 0; image <= 4; ++image) {
    const std::string caption = "Image No. " + std::to_string(image) + " / 16";
    expected.push_back({S::kDrawing, image, caption});
    expected.push_back({S::kWaiting, image + 1, caption});
  }
  expected.push_back({S::kEnded, 5, "Image No. 4 / 16"});
  EXPECT_EQ(page.statuses, expected);
  // The browser was waited on at image 3 (its A) and at image 4 (Esc),
  // never while the A's of the start were typed.
  EXPECT_EQ(page.key_waits, 2);
  EXPECT_EQ(run.machine->display.frame_index, 4);
  // What the browser showed while it first waited is image 3 in full.
  const auto reference = ReadIndexedPng(ReferenceFolder() + "/image-03.png");
  ASSERT_TRUE(reference.has_value());
  ASSERT_EQ(page.picture_at_first_key_wait.size(), kPictureBytes);
  int mismatches = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (InCaptionTextCells(x, y)) continue;
      const int index = reference->indices[static_cast<std::size_t>(y) * kScreenWidth + x];
      if (GreyAt(page.picture_at_first_key_wait, x, y) != RampGrey(index)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// ?start=2&play=8: images 0 and 1 in full from the start's A's, then the
// player plays from image 2, an image every 125 ms of the page's clock,
// until Esc comes.
TEST(WebDisplay, PlayingAfterAStartBeginsOnceTheStartImageIsShown) {
  FakePage page(0.0, kRefreshMs);
  // Esc at the 60th refresh: about a second of playing.
  page.typed_at_refresh[60] = kEsc;
  WebDisplay display(page, std::nullopt);
  display.TypeAAtWaits(2);
  Player player(display.keys(), display.presenter(), *display.column_wait(), 8);
  player.PlayerKey(PresenterAction::kPlayOrPause);
  display.PlayAfterStart(&player);
  display.keyboard()->AttachPlayer(&player);
  auto machine = std::make_unique<Machine>(PlatformLinks{player, player});
  const RunOutcome outcome = RunProgram(*machine);
  display.keyboard()->AttachPlayer(nullptr);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(page.play_states, (std::vector<PlayState>{{false, 8}, {true, 8}}));
  // Never waited on the browser's keys: the start typed, then the player.
  EXPECT_EQ(page.key_waits, 0);
  // 60 refreshes of 1/60 s, a second, from image 2 on: 8 images more, give
  // or take the one whose time had not yet come.
  const std::int64_t images = machine->display.frame_index;
  EXPECT_GE(images, 2 + 7);
  EXPECT_LE(images, 2 + 9);
  // The images the player showed before Esc were each complete: every
  // waiting status follows a drawing one with one more image ended.
  ASSERT_GE(page.statuses.size(), 4u);
  for (std::size_t at = 1; at + 1 < page.statuses.size(); at += 2) {
    EXPECT_EQ(page.statuses[at].state, RunState::kWaiting) << at;
    EXPECT_EQ(page.statuses[at].images_ended, static_cast<std::int64_t>(at / 2 + 1)) << at;
  }
}

TEST(WebDisplay, TheFirstPictureShownIsTheReferenceImageThroughTheShownColours) {
  const std::string folder = ReferenceFolder();
  const auto reference = ReadIndexedPng(folder + "/image-00.png");
  ASSERT_TRUE(reference.has_value());
  FakePage page;
  page.typed_when_waiting = {kEsc};
  WebRun run(page);
  run.Run();
  ASSERT_EQ(page.picture.size(), kPictureBytes);
  int mismatches = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t grey = GreyAt(page.picture, x, y);
      if (InCaptionTextCells(x, y)) {
        EXPECT_TRUE(grey == RampGrey(0) || grey == RampGrey(15)) << x << "," << y;
        continue;
      }
      const int index = reference->indices[static_cast<std::size_t>(y) * kScreenWidth + x];
      if (grey != RampGrey(index)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A slice of drawing hands the thread to the browser without waiting for
// a display refresh, and a picture goes to the canvas for each refresh the
// browser shows, never two to one. The first image is drawn in one go: its
// picture is shown only once it has ended.
TEST(WebDisplay, DrawingYieldsOncePerSliceWithoutWaitingForARefreshAndShowsAPictureARefresh) {
  FakePage page(1.0);  // a millisecond at every look at the clock
  page.typed_when_waiting = {kLowerA, kEsc};
  WebRun run(page);
  run.Run();
  EXPECT_TRUE(page.refresh_times_ms.empty());
  // 640 looks at the keyboard in image 1, the clock read at every eighth:
  // 80 ms, one yield per 10 ms slice; none in image 0.
  ASSERT_GE(page.turn_times_ms.size(), 6u);
  ASSERT_LE(page.turn_times_ms.size(), 8u);
  EXPECT_EQ(page.pictures_at_turns.front(), 1) << "image 0 was drawn without a yield";
  for (std::size_t k = 1; k < page.turn_times_ms.size(); ++k) {
    EXPECT_GE(page.turn_times_ms[k] - page.turn_times_ms[k - 1], WebDisplay::kDefaultSliceMs);
  }
  // Slices of 10 ms against refreshes of 16.7 ms: a new picture at some
  // yields and not at others, as many as the refreshes that came.
  int new_pictures = 0;
  for (std::size_t k = 1; k < page.pictures_at_turns.size(); ++k) {
    const int added = page.pictures_at_turns[k] - page.pictures_at_turns[k - 1];
    EXPECT_LE(added, 1) << "yield " << k;
    new_pictures += added;
  }
  const double drawn_ms = page.turn_times_ms.back() - page.turn_times_ms.front();
  EXPECT_GE(new_pictures, static_cast<int>(drawn_ms / kRefreshMs) - 1);
  EXPECT_LE(new_pictures, static_cast<int>(drawn_ms / kRefreshMs) + 1);
  EXPECT_LT(new_pictures, static_cast<int>(page.turn_times_ms.size()) - 1);
}

// The clock is a call out to the page: read at most once every eight
// columns while an image is drawn, and not at all in the first.
TEST(WebDisplay, TheClockIsReadAtMostOnceEveryEightColumns) {
  FakePage page;
  page.typed_when_waiting = {kLowerA, kEsc};
  WebRun run(page);
  const int before = page.clock_reads;
  ASSERT_EQ(run.Run().exit_status, 0);
  // One timed image of 640 columns, and a read after each of the two
  // waits for a key.
  EXPECT_LE(page.clock_reads - before, 640 / 8 + 2);
  EXPECT_GE(page.clock_reads - before, 640 / 8 - 2) << "the slices are still timed";
}

TEST(WebDisplay, AKeyTypedWhileTheBrowserHasTheThreadStopsTheImageAndIsDropped) {
  FakePage page(1.0);
  page.typed_at_turn[3] = kX;
  page.typed_when_waiting = {kLowerA, kEsc};
  WebRun run(page);
  EXPECT_EQ(run.Run().exit_status, 0);
  // Image 1 stopped part-way: the first column is drawn, the last is
  // background.
  EXPECT_NE(GreyAt(page.picture, 0, 0), RampGrey(6));
  EXPECT_EQ(GreyAt(page.picture, 639, 0), RampGrey(6));
  ASSERT_GE(page.statuses.size(), 4u);
  EXPECT_EQ(page.statuses[3], (PageStatus{RunState::kWaiting, 2, "Image No. 1 / 16"}));
  // The x was dropped, not acted on: the Esc typed next ended the program.
  EXPECT_EQ(page.key_waits, 2);
  EXPECT_EQ(page.statuses.back().state, RunState::kEnded);
}

TEST(WebDisplay, AKeyScriptIsTheKeyboardAndTheBrowsersKeysAreDropped) {
  FakePage page(1.0);
  for (std::size_t k = 1; k <= 200; ++k) page.typed_at_turn[k] = kEsc;
  WebRun run(page, "A A @0:x");
  EXPECT_EQ(run.Run().exit_status, 0);
  EXPECT_FALSE(page.turn_times_ms.empty()) << "no Esc came while image 1 was drawn";
  EXPECT_EQ(page.key_waits, 0);
  EXPECT_EQ(page.statuses.back(), (PageStatus{RunState::kEnded, 3, "Image No. 2 / 16"}));
  // Image 2 stopped after its first column.
  EXPECT_NE(GreyAt(page.picture, 0, 0), RampGrey(6));
  EXPECT_EQ(GreyAt(page.picture, 1, 0), RampGrey(6));
  ExpectPictureShowsSurface(page.picture, run.machine->screen);
}

TEST(WebDisplay, APacedImageWaitsARefreshAtATimeAndDrawsThePicturesOfAnUnpacedRun) {
  FakePage unpaced_page;
  unpaced_page.typed_when_waiting = {kLowerA, kEsc};
  WebRun unpaced(unpaced_page);
  unpaced.Run();

  // 3,200 columns a second: an image in 200 ms, 53 or 54 columns a refresh,
  // so 12 refreshes an image on a clock that moves only while the browser
  // has the thread.
  FakePage page(0.0, kRefreshMs);
  page.typed_when_waiting = {kLowerA, kEsc};
  PacedWebRun paced(page, 3200);
  EXPECT_EQ(paced.Run().exit_status, 0);
  EXPECT_EQ(paced.spy.images, (std::vector<std::int32_t>{639, 639}));
  EXPECT_EQ(page.refresh_times_ms.size(), 24u);
  EXPECT_GE(page.refresh_times_ms.back(), 2 * 200.0);
  // Each refresh shows the columns drawn since the one before: a picture
  // goes to the canvas before every one.
  int shown_before = 0;
  for (std::size_t k = 0; k < page.pictures_at_refreshes.size(); ++k) {
    EXPECT_GT(page.pictures_at_refreshes[k], shown_before) << "refresh " << k;
    shown_before = page.pictures_at_refreshes[k];
  }
  // Pacing only waits: the same pixels, the same random numbers.
  EXPECT_TRUE(paced.machine->screen.surface == unpaced.machine->screen.surface);
  EXPECT_EQ(paced.machine->random.value, unpaced.machine->random.value);
  EXPECT_EQ(page.picture, unpaced_page.picture);
  EXPECT_EQ(page.statuses, unpaced_page.statuses);
}

TEST(WebDisplay, AKeyTypedDuringAPacedImageStopsItAfterTheColumnBeingDrawn) {
  FakePage page(0.0, kRefreshMs);
  page.typed_at_refresh[6] = kX;  // some way into image 0
  page.typed_when_waiting = {kEsc};
  PacedWebRun paced(page, 3200);
  EXPECT_EQ(paced.Run().exit_status, 0);
  ASSERT_EQ(paced.spy.images.size(), 1u);
  const std::int32_t stop = paced.spy.images[0];
  // The x comes with the sixth refresh, while the image waits after the
  // columns of the first five: 83.3 ms at 3,200 columns a second allow
  // columns 0 to 266.
  EXPECT_EQ(stop, 266);
  EXPECT_EQ(page.key_waits, 1);

  // The picture is the image stopped after that column by a script.
  FakePage scripted_page;
  WebRun scripted(scripted_page, "@" + std::to_string(stop) + ":x");
  scripted.Run();
  EXPECT_TRUE(paced.machine->screen.surface == scripted.machine->screen.surface);
  EXPECT_EQ(page.picture, scripted_page.picture);
}

TEST(WebDisplay, TheCanvasShowsEachChannelOfTheEntryThePaletteRegisterNames) {
  FakePage page;
  WebDisplay display(page, std::nullopt);
  ScreenState screen;
  screen.mode = kGraphicsMode;
  screen.palette[5] = 7;
  screen.dac[7] = DacEntry{10, 20, 30};
  screen.border = 16;
  screen.dac[16] = DacEntry{63, 0, 1};
  screen.surface[2 * kScreenWidth + 3] = 5;
  display.RestoreTextMode(screen);
  const std::uint8_t* pixel = &page.picture[(2 * kScreenWidth + 3) * 4];
  EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}),
            (std::vector<int>{40, 81, 121, 255}));
  // Its neighbour holds index 0, which shows entry 0: black.
  EXPECT_EQ((std::vector<int>{pixel[4], pixel[5], pixel[6], pixel[7]}),
            (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(page.border, (Rgb8{255, 0, 4}));
}

TEST(ImageCaption, IsTheFirstCaptionLineWithoutItsBlanks) {
  ScreenState screen;
  const std::string printed = " Image No. 16 / 16 ";
  for (std::size_t k = 0; k < printed.size(); ++k) {
    screen.cell_text[27 * kTextColumns + 1 + k] = static_cast<std::uint8_t>(printed[k]);
  }
  screen.cell_text[28 * kTextColumns + 1] = 'X';  // the next line is not part of it
  EXPECT_EQ(ImageCaption(screen), "Image No. 16 / 16");
  screen.cell_text[27 * kTextColumns + 30] = 0xAE;  // «, after blanks
  EXPECT_EQ(ImageCaption(screen), "Image No. 16 / 16           \xC2\xAB");
  EXPECT_EQ(ImageCaption(ScreenState{}), "");
}

}  // namespace
}  // namespace testing
}  // namespace ripple
