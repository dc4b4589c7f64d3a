// The terminal taken over and given back, on a pseudo-terminal: raw mode
// and the alternate screen while the session lasts, everything as it was
// afterwards, and the same after a crash.
#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <string_view>

#include "platform/system/termination_signals.h"
#include "platform/terminal/terminal_title.h"
#include "pseudo_terminal.h"

namespace ripple {
namespace {

class PseudoTerminal : public PseudoTerminalTest {
 protected:
  // Everything the program has written so far, as the emulator sees it.
  std::string Shown() { return ReadShown(100); }

  termios Now() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }

  static bool Same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  }
};

TEST_F(PseudoTerminal, SessionMakesTheTerminalRawAndGivesItBackAsItWas) {
  auto begun = TerminalSession::Begin(slave_, slave_);
  ASSERT_TRUE(begun) << begun.failure().message;
  auto session = std::move(*begun);
  const termios raw = Now();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "no echo, lines or signals";
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u) << "Ctrl+S, Ctrl+Q and CR reach the program";
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  const std::string entered = Shown();
  EXPECT_NE(entered.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_NE(entered.find("\x1b[?25l"), std::string::npos) << "cursor hidden";
  EXPECT_EQ(entered.find(kSaveTitle), 0u) << "the title saved before anything else";

  // Ctrl+C arrives as a byte, not as a signal.
  ASSERT_EQ(write(master_, "\x03", 1), 1);
  char byte = 0;
  ASSERT_EQ(read(slave_, &byte, 1), 1);
  EXPECT_EQ(byte, '\x03');

  session->Restore();
  EXPECT_TRUE(Same(Now(), start_)) << "termios as at the start";
  const std::string left = Shown();
  EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos) << "main screen";
  EXPECT_NE(left.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_NE(left.find("\x1b[0m"), std::string::npos) << "colours reset";
  EXPECT_NE(left.find(kRestoreTitle), std::string::npos) << "the title put back";
  session->Restore();
  EXPECT_TRUE(Shown().empty()) << "a second Restore writes nothing";
}

TEST_F(PseudoTerminal, OneSessionAtATime) {
  auto begun = TerminalSession::Begin(slave_, slave_);
  ASSERT_TRUE(begun) << begun.failure().message;
  auto first = std::move(*begun);
  const auto second = TerminalSession::Begin(slave_, slave_);
  ASSERT_FALSE(second);
  EXPECT_FALSE(second.failure().message.empty());
  first.reset();
  EXPECT_TRUE(Same(Now(), start_)) << "the destructor gives the terminal back";
  const auto again = TerminalSession::Begin(slave_, slave_);
  EXPECT_TRUE(again) << again.failure().message;
}

TEST_F(PseudoTerminal, ResizeIsNotedAndWakesAWait) {
  auto begun = TerminalSession::Begin(slave_, slave_);
  ASSERT_TRUE(begun) << begun.failure().message;
  auto session = std::move(*begun);
  EXPECT_FALSE(session->TakeResize());
  raise(SIGWINCH);
  EXPECT_TRUE(session->ResizePending());
  pollfd wake{session->wake_fd(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 1000), 1);
  EXPECT_TRUE(session->TakeResize());
  EXPECT_FALSE(session->TakeResize()) << "once per change";
  EXPECT_EQ(poll(&wake, 1, 0), 0) << "the wake pipe is drained";
}

// A crash while the terminal is raw: the handler gives it back, and the
// process still dies of the signal.
TEST_F(PseudoTerminal, ACrashGivesTheTerminalBackAndStillEndsTheProcess) {
  for (const int crash : {SIGSEGV, SIGABRT, SIGFPE}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The signal's own default course after the handler, even where a
      // sanitizer runtime has put its handler first.
      std::signal(crash, SIG_DFL);
      auto session = TerminalSession::Begin(slave_, slave_);
      if (!session) _exit(2);
      raise(crash);
      _exit(3);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << crash << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), crash);
    EXPECT_TRUE(Same(Now(), start_)) << "termios after signal " << crash;
    const std::string shown = Shown();
    EXPECT_NE(shown.find("\x1b[?1049l"), std::string::npos) << "main screen, signal " << crash;
    EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos) << "cursor, signal " << crash;
  }
}

// A request to end is carried out on the program's ordinary way out; a
// second one while that is under way ends the process at once, and the
// terminal still comes back.
TEST_F(PseudoTerminal, ASecondRequestToEndGivesTheTerminalBackAndEndsAtOnce) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const TerminationSignals termination;
    auto session = TerminalSession::Begin(slave_, slave_);
    if (!session) _exit(2);
    raise(SIGTERM);
    if (TerminationSignals::Pending() != SIGTERM) _exit(4);  // noted, not ended
    raise(SIGTERM);
    _exit(3);  // not reached: the second one ends the child
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(Same(Now(), start_)) << "termios";
  const std::string shown = Shown();
  EXPECT_NE(shown.find("\x1b[?1049l"), std::string::npos) << "main screen";
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos) << "cursor";
}

// The Linux console's own palette comes back before the main screen, on
// the ordinary way out and from the crash handler, and only where the
// session was asked to: elsewhere ESC ] would open a string that swallows
// what follows.
TEST_F(PseudoTerminal, PutsTheConsolePaletteBackOnlyWhenAsked) {
  constexpr std::string_view kReset = "\x1b]R";
  for (const auto palette : {TerminalSession::Palette::kReset, TerminalSession::Palette::kLeave}) {
    const bool reset = palette == TerminalSession::Palette::kReset;
    auto begun =
        TerminalSession::Begin(slave_, slave_, TerminalSession::UnreadInput::kLeave, palette);
    ASSERT_TRUE(begun) << begun.failure().message;
    EXPECT_EQ(Shown().find(kReset), std::string::npos) << "nothing put back at the start";
    (*begun)->Restore();
    const std::string left = Shown();
    const std::size_t at = left.find(kReset);
    EXPECT_EQ(at != std::string::npos, reset) << "Restore, reset " << reset;
    if (reset) {
      EXPECT_LT(at, left.find("\x1b[?1049l")) << "before the main screen";
    }
    begun->reset();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGSEGV, SIG_DFL);
      auto session =
          TerminalSession::Begin(slave_, slave_, TerminalSession::UnreadInput::kLeave, palette);
      if (!session) _exit(2);
      raise(SIGSEGV);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    const std::string crashed = Shown();
    EXPECT_EQ(crashed.find(kReset) != std::string::npos, reset) << "crash, reset " << reset;
    EXPECT_NE(crashed.find("\x1b[?1049l"), std::string::npos) << "main screen after the crash";
  }
}

TEST_F(PseudoTerminal, UnreadInputIsThrownAwayOnlyWhenTheProgramDidNotReadTheTerminal) {
  struct Case {
    TerminalSession::UnreadInput unread;
    bool left_for_the_shell;
  };
  for (const Case c : {Case{TerminalSession::UnreadInput::kLeave, true},
                       Case{TerminalSession::UnreadInput::kDiscard, false}}) {
    auto begun = TerminalSession::Begin(slave_, slave_, c.unread);
    ASSERT_TRUE(begun) << begun.failure().message;
    Shown();
    // Typed during the run and never read: a command for the shell.
    ASSERT_EQ(write(master_, "touch x\r", 8), 8);
    pollfd typed{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&typed, 1, 2000), 1) << "the bytes reach the terminal's input";
    (*begun)->Restore();
    pollfd left{slave_, POLLIN, 0};
    EXPECT_EQ(poll(&left, 1, 100) == 1, c.left_for_the_shell);
    tcflush(slave_, TCIFLUSH);
  }
}

TEST_F(PseudoTerminal, GivingBackATerminalThatStoppedReadingDoesNotWait) {
  auto begun = TerminalSession::Begin(slave_, slave_);
  ASSERT_TRUE(begun) << begun.failure().message;
  // Nobody reads the other side any more: its buffer fills up.
  const int flags = fcntl(slave_, F_GETFL);
  ASSERT_EQ(fcntl(slave_, F_SETFL, flags | O_NONBLOCK), 0);
  const std::string filler(4096, 'x');
  while (write(slave_, filler.data(), filler.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(fcntl(slave_, F_SETFL, flags), 0);
  auto restore = std::async(std::launch::async, [&begun] { (*begun)->Restore(); });
  const bool returned = restore.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  // Frees a restore that is stuck, so that the test itself ends.
  while (!returned &&
         restore.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    ReadShown(0);
  }
  EXPECT_TRUE(returned) << "the restore waited on the terminal";
  EXPECT_TRUE(Same(Now(), start_)) << "the settings are back all the same";
  EXPECT_EQ(fcntl(slave_, F_GETFL), flags) << "the descriptor is blocking again";
}

}  // namespace
}  // namespace ripple
