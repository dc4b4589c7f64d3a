// The terminal display on a pseudo-terminal: keys typed into it, the wait
// that blocks until something happens, the end of the input, and the
// terminal given back.
#include "platform/terminal/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/termination_signals.h"
#include "platform/terminal/terminal_layout.h"
#include "platform/terminal/terminal_picture.h"
#include "pseudo_terminal.h"
#include "services/screen.h"

namespace ripple {
namespace {

using Clock = std::chrono::steady_clock;

// A screen in colour 6 with the standard colours, which the picture
// shows as 170;85;0.
ScreenState StandardColourScreen() {
  ScreenState screen;
  screen.surface.fill(6);
  for (int k = 0; k < 16; ++k) {
    screen.palette[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    screen.dac[static_cast<std::size_t>(k)] = kStandardColours[static_cast<std::size_t>(k)];
  }
  return screen;
}

class TerminalDisplayTest : public PseudoTerminalTest {
 protected:
  void SetUp() override {
    PseudoTerminalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(pipe2(trace_, O_CLOEXEC | O_NONBLOCK), 0);
    // The display owns the slave and closes it at the end, and the trace's
    // end of the pipe.
    display_ = std::make_unique<TerminalDisplay>(
        slave_, slave_, slave_,
        std::make_unique<TerminalPicture>(std::vector<std::string>{"TERM=xterm-256color"},
                                          PictureMode::kBlocksTrueColour),
        TerminalDisplay::KeysFrom::kTerminal, std::make_unique<TerminalTrace>(trace_[1]));
    ASSERT_TRUE(display_->OpenGraphicsMode());
    Drain();
  }
  void TearDown() override {
    display_.reset();
    slave_ = -1;  // the display has closed it
    if (trace_[0] >= 0) close(trace_[0]);
    PseudoTerminalTest::TearDown();
  }

  // The trace's lines since the last look.
  std::vector<std::string> TraceLines() {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(trace_[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits as the display loop does until a key is there, at most a few
  // seconds; the keys found.
  std::vector<KeyPair> WaitForKeys(std::size_t count) {
    std::vector<KeyPair> keys;
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    while (keys.size() < count && Clock::now() < give_up) {
      while (display_->keys().KeyAvailable()) keys.push_back(display_->keys().ReadKey());
      if (keys.size() < count) display_->keys().WaitForKey();
    }
    return keys;
  }

  // What the display has written; it writes before it returns, so a short
  // look is enough.
  std::string Drain(int wait_ms = 50) { return ReadShown(wait_ms); }

  int trace_[2] = {-1, -1};
  std::unique_ptr<TerminalDisplay> display_;
};

TEST_F(TerminalDisplayTest, TypedBytesBecomeKeysInTheOrderTyped) {
  Type("a\x1b[AB\x03");
  const std::vector<KeyPair> expected = {{'a', 0x1E}, {0xE0, 0x48}, {'B', 0x30}, {3, 0x2E}};
  EXPECT_EQ(WaitForKeys(4), expected);
  EXPECT_FALSE(display_->keys().KeyAvailable());
}

TEST_F(TerminalDisplayTest, ALoneEscComesOnceTheShortWaitIsOver) {
  Type("\x1b");
  const auto start = Clock::now();
  const std::vector<KeyPair> expected = {{27, 0x01}};
  EXPECT_EQ(WaitForKeys(1), expected);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(TerminalKeyDecoder::kLoneEscapeWaitMs));
  EXPECT_LT(waited, std::chrono::seconds(1));
}

TEST_F(TerminalDisplayTest, TheWaitEndsWhenAKeyArrives) {
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Type("A");
  });
  const auto start = Clock::now();
  display_->keys().WaitForKey();
  const auto waited = Clock::now() - start;
  typist.join();
  EXPECT_GE(waited, std::chrono::milliseconds(50)) << "the wait blocks while nothing comes";
  EXPECT_TRUE(display_->keys().KeyAvailable());
}

TEST_F(TerminalDisplayTest, TheWaitEndsWhenTheProgramIsAskedToEnd) {
  const TerminationSignals termination;
  std::promise<void> woken;
  std::thread fallback([this, done = woken.get_future()] {
    // So that a wait that does not wake still ends the test.
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::timeout) Type("x");
  });
  raise(SIGTERM);
  const auto start = Clock::now();
  display_->keys().WaitForKey();
  const auto waited = Clock::now() - start;
  woken.set_value();
  fallback.join();
  EXPECT_LT(waited, std::chrono::seconds(1));
  EXPECT_EQ(TerminationSignals::Pending(), SIGTERM);
}

TEST_F(TerminalDisplayTest, AHangUpEndsTheInput) {
  close(master_);
  master_ = -1;
  EXPECT_FALSE(display_->keys().KeyAvailable());
  EXPECT_TRUE(display_->keys().InputEnded());
}

TEST_F(TerminalDisplayTest, ShowsEveryEndedImageAndGivesTheTerminalBack) {
  ScreenState screen = StandardColourScreen();
  display_->ImageEnded(screen);
  display_->WaitUntilShown();
  EXPECT_NE(Drain().find("170;85;0"), std::string::npos);
  const std::vector<std::string> ended = TraceLines();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].rfind("shown 0 0 final ", 0), 0u) << ended[0];
  // Columns drawn in quick succession are shown a few dozen times a second
  // at most, not 640 times; each picture asked for is written before the
  // next column here, so none is skipped.
  int pictures = 0;
  const auto start = Clock::now();
  for (int column = 0; column < 640; ++column) {
    display_->ColumnDrawn(screen, column);
    display_->WaitUntilShown();
    for (const std::string& line : TraceLines()) pictures += line.rfind("shown ", 0) == 0;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_LE(pictures, 1 + static_cast<int>(seconds * 31)) << "in " << seconds << " s";
  display_->RestoreTextMode(screen);
  termios now{};
  ASSERT_EQ(tcgetattr(slave_, &now), 0);
  EXPECT_EQ(now.c_lflag, start_.c_lflag);
  EXPECT_EQ(now.c_iflag, start_.c_iflag);
  EXPECT_NE(Drain().find("\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalDisplayTest, TheFollowingCountsFromTheImagesFirstColumn) {
  ScreenState screen = StandardColourScreen();
  display_->ImageEnded(screen);
  // The ended image whole on the terminal first, however slow the build.
  display_->WaitUntilShown();
  Drain();
  const auto interval = std::chrono::milliseconds(FollowIntervalMs(PictureMode::kBlocksTrueColour));
  // A key comes long after the image ended; the next image's first column
  // is not shown on its own.
  std::this_thread::sleep_for(3 * interval);
  screen.surface.fill(2);
  display_->ColumnDrawn(screen, 0);
  display_->WaitUntilShown();
  EXPECT_EQ(Drain(0), "") << "a picture of the first column alone";
  // Once the interval has passed from the first column, it is.
  std::this_thread::sleep_for(2 * interval);
  screen.surface.fill(3);
  display_->ColumnDrawn(screen, 1);
  display_->WaitUntilShown();
  EXPECT_NE(Drain(), "");
}

TEST_F(TerminalDisplayTest, ImagesEndingFasterThanTheTerminalReadsLeaveTheLastOnIt) {
  ScreenState screen = StandardColourScreen();
  // Five images of one colour each, ended at once, the terminal read only
  // afterwards: the last bytes written are the last image's.
  screen.dac[7] = DacEntry{63, 0, 0};
  screen.dac[8] = DacEntry{0, 63, 0};
  for (const std::uint8_t colour : {1, 2, 3, 7, 8}) {
    screen.surface.fill(colour);
    for (int column = 0; column < 640; ++column) display_->ColumnDrawn(screen, column);
    display_->ImageEnded(screen);
  }
  display_->WaitUntilShown();
  const std::string shown = Drain();
  const std::size_t last_green = shown.rfind("48;2;0;255;0m");
  ASSERT_NE(last_green, std::string::npos) << "the last image is on the terminal";
  EXPECT_EQ(shown.find("48;2;", last_green + 1), std::string::npos)
      << "nothing of an earlier image came after it";
  // The trace says when each image began and when its whole picture was
  // written; the last one, image 4, is among them, complete.
  bool last_shown = false;
  int started = 0;
  for (const std::string& line : TraceLines()) {
    started += line.rfind("start ", 0) == 0;
    last_shown = last_shown || line.rfind("shown 4 639 final ", 0) == 0;
  }
  EXPECT_EQ(started, 5);
  EXPECT_TRUE(last_shown);
}

TEST_F(TerminalDisplayTest, AKeyBehindADroppedOneIsThereWithoutAWait) {
  // Ctrl+Up, which the poll drops, and a typed together in one read.
  Type("\x1b[1;5Aa");
  const auto give_up = Clock::now() + std::chrono::seconds(5);
  while (!display_->keys().KeyAvailable() && Clock::now() < give_up) display_->keys().WaitForKey();
  ASSERT_TRUE(display_->keys().KeyAvailable());
  EXPECT_EQ(display_->keys().ReadKey().character, 0xE0) << "Ctrl+Up comes first";
  std::promise<void> woken;
  std::thread fallback([this, done = woken.get_future()] {
    if (done.wait_for(std::chrono::seconds(3)) == std::future_status::timeout) Type("x");
  });
  const auto start = Clock::now();
  display_->keys().WaitForKey();
  const auto waited = Clock::now() - start;
  woken.set_value();
  fallback.join();
  EXPECT_LT(waited, std::chrono::seconds(1)) << "the wait blocked on a key already decoded";
  ASSERT_TRUE(display_->keys().KeyAvailable());
  EXPECT_EQ(display_->keys().ReadKey().character, 'a');
}

class TerminalForPresentationTest : public PseudoTerminalTest {
 protected:
  void SetUp() override {
    PseudoTerminalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    display_ = std::make_unique<TerminalDisplay>(
        slave_, slave_, slave_,
        std::make_unique<TerminalPicture>(std::vector<std::string>{"TERM=xterm-256color"},
                                          PictureMode::kBlocksTrueColour),
        TerminalDisplay::KeysFrom::kStandardInput);
    ASSERT_TRUE(display_->OpenGraphicsMode());
    ReadShown(50);
  }
  void TearDown() override {
    display_.reset();
    slave_ = -1;
    PseudoTerminalTest::TearDown();
  }
  // Calls the display as a read of standard input that waits does, about
  // every 50 ms, for at most two seconds; whether it ever said to stop.
  bool EndsTheInput(const std::function<bool()>& while_waiting) {
    const auto give_up = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < give_up) {
      if (!while_waiting()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::unique_ptr<TerminalDisplay> display_;
};

TEST_F(TerminalForPresentationTest, OnlyEscTypedAtTheTerminalEndsTheKeysOfStandardInput) {
  const auto while_waiting = display_->WhileWaiting();
  ASSERT_TRUE(while_waiting) << "the terminal is read while standard input waits";
  ASSERT_EQ(write(master_, "a\x03\x1c", 3), 3);
  EXPECT_FALSE(EndsTheInput(while_waiting)) << "a, Ctrl+C and Ctrl+\\ are thrown away";
  EXPECT_FALSE(display_->keys().KeyAvailable()) << "nothing typed at the terminal is a key";
  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  EXPECT_TRUE(EndsTheInput(while_waiting));
}

}  // namespace
}  // namespace ripple
