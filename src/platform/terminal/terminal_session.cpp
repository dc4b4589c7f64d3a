#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "platform/system/termination_signals.h"
#include "platform/terminal/console_palette.h"

namespace ripple {

namespace {

// What a signal handler needs to give the terminal back. A signal may come
// at any moment, so this cannot live in the session object; it is filled
// before the handlers are installed and only flags change afterwards.
//
// The flags are atomics rather than volatile sig_atomic_t: the threads that
// write the picture read them too, and a lock-free atomic is as safe in a
// handler as a sig_atomic_t is.
struct SignalState {
  std::atomic<int> active{0};
  std::atomic<int> resized{0};
  // The terminal was given back for a stop and is to be taken again.
  std::atomic<int> stopped{0};
  int input_fd = -1;
  int output_fd = -1;
  int wake_write_fd = -1;
  bool discard_unread = false;
  bool reset_palette = false;
  termios saved{};
  termios raw{};
};
SignalState signal_state;
static_assert(std::atomic<int>::is_always_lock_free);

// The signals of a fault. A request to end (SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, ...) is not among them: it unwinds the program, which gives the terminal back on
// its ordinary way out. SIGINT is not either: with the keyboard's signals
// off, Ctrl+C is a key.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
struct sigaction previous_crash[std::size(kCrashSignals)];
struct sigaction previous_resize;
struct sigaction previous_stop;
struct sigaction previous_continue;

// A stack of its own for the crash handler, so that it can still run when
// the program's stack has overflowed.
constexpr std::size_t kHandlerStackBytes = 64 * 1024;
alignas(16) char handler_stack[kHandlerStackBytes];
stack_t previous_handler_stack;

// CAN ends an escape sequence the interrupted program was in the middle of
// writing, so that the terminal reads what follows as a fresh sequence.
constexpr char kCancelThenLeave[] = "\x18\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l\x1b[23;2t";
// The same, with the Linux console's own palette put back first.
constexpr char kCancelResetPaletteThenLeave[] =
    "\x18\x1b]R\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l\x1b[23;2t";

// How long giving the terminal back may wait for a terminal that has
// stopped reading: a few slices of 20 ms, well inside the second in which
// a request to end must be carried out.
constexpr int kGraceSlices = 10;
constexpr int kGraceSliceMs = 20;

// Writes what the terminal takes without waiting, and waits a bounded time
// for room for the rest. The descriptor is non-blocking only for the
// duration, since the shell shares it. Only async-signal-safe calls: fcntl,
// write, poll.
void WriteWithoutWaiting(int fd, const char* bytes, std::size_t length) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int slices = kGraceSlices;
  while (length > 0 && slices > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, kGraceSliceMs);
    --slices;
  }
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
}

// The bytes a signal handler gives the screen back with. Only
// async-signal-safe calls.
void WriteLeaveFromHandler() {
  if (signal_state.reset_palette) {
    WriteWithoutWaiting(signal_state.output_fd, kCancelResetPaletteThenLeave,
                        sizeof kCancelResetPaletteThenLeave - 1);
  } else {
    WriteWithoutWaiting(signal_state.output_fd, kCancelThenLeave, sizeof kCancelThenLeave - 1);
  }
}

// The terminal's own settings again, and bytes typed but never read
// thrown away where the program was not reading them. Only
// async-signal-safe calls: tcflush and tcsetattr.
void PutSettingsBack() {
  if (signal_state.discard_unread) tcflush(signal_state.input_fd, TCIFLUSH);
  tcsetattr(signal_state.input_fd, TCSANOW, &signal_state.saved);
}

// Only async-signal-safe calls.
void GiveTerminalBackFromHandler() {
  if (signal_state.active != 0) {
    signal_state.active = 0;
    if (signal_state.stopped == 0) {
      WriteLeaveFromHandler();
    }
    PutSettingsBack();
  }
}

// SIGTSTP: the shell gets its screen and its settings back, then the
// process stops as the signal's default would have it. Only
// async-signal-safe calls.
extern "C" void GiveTerminalBackAndStop(int signal_number) {
  const int saved_errno = errno;
  if (signal_state.active != 0 && signal_state.stopped == 0) {
    WriteLeaveFromHandler();
    PutSettingsBack();
    signal_state.stopped = 1;
  }
  struct sigaction own {};
  sigaction(signal_number, nullptr, &own);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, nullptr);
  raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // The process stops here, and goes on from here when it is continued.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigaction(signal_number, &own, nullptr);
  errno = saved_errno;
}

// SIGCONT: raw mode again, whatever the shell set while the process was
// stopped, and after a SIGTSTP the alternate screen too; the picture is
// redrawn through the wake pipe. A process continued in the background
// leaves the terminal to the foreground. Only async-signal-safe calls.
extern "C" void TakeTerminalAgain(int) {
  const int saved_errno = errno;
  if (signal_state.active != 0 && tcgetpgrp(signal_state.input_fd) == getpgrp()) {
    tcsetattr(signal_state.input_fd, TCSANOW, &signal_state.raw);
    if (signal_state.stopped != 0) {
      WriteWithoutWaiting(signal_state.output_fd, TerminalSession::kEnterSequence.data(),
                          TerminalSession::kEnterSequence.size());
      signal_state.stopped = 0;
    }
    signal_state.resized = 1;
    if (signal_state.wake_write_fd >= 0) {
      [[maybe_unused]] const ssize_t ignored = write(signal_state.wake_write_fd, "c", 1);
    }
  }
  errno = saved_errno;
}

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise.
extern "C" void GiveTerminalBackOnCrash(int signal_number) {
  GiveTerminalBackFromHandler();
  // Back to what was there before (the default, as a rule) and sent again:
  // the signal is blocked while this handler runs and takes that course as
  // soon as it returns; a fault that returns to its instruction faults
  // again and meets the same course.
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] != signal_number) continue;
    struct sigaction course = previous_crash[i];
    if (course.sa_handler == SIG_IGN) course.sa_handler = SIG_DFL;
    sigaction(signal_number, &course, nullptr);
  }
  raise(signal_number);
}

extern "C" void NoteResize(int) {
  const int saved_errno = errno;
  signal_state.resized = 1;
  if (signal_state.wake_write_fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(signal_state.wake_write_fd, "w", 1);
  }
  errno = saved_errno;
}

void InstallHandlers() {
  stack_t own_stack{};
  own_stack.ss_sp = handler_stack;
  own_stack.ss_size = sizeof handler_stack;
  sigaltstack(&own_stack, &previous_handler_stack);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = GiveTerminalBackOnCrash;
  action.sa_flags = SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &action, &previous_crash[i]);
  }
  action.sa_handler = NoteResize;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &previous_resize);
  action.sa_handler = GiveTerminalBackAndStop;
  sigaction(SIGTSTP, &action, &previous_stop);
  action.sa_handler = TakeTerminalAgain;
  sigaction(SIGCONT, &action, &previous_continue);
  // A second request to end, while the first is being carried out, gives
  // the terminal back before the process goes.
  SetUrgentRestore(GiveTerminalBackFromHandler);
}

void RemoveHandlers() {
  SetUrgentRestore(nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &previous_crash[i], nullptr);
  }
  sigaction(SIGWINCH, &previous_resize, nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  sigaltstack(&previous_handler_stack, nullptr);
}

termios RawFrom(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | INPCK);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

volatile std::sig_atomic_t continued = 0;
extern "C" void NoteContinued(int) {
  continued = 1;
}

}  // namespace

Result<void> TerminalSession::WaitForForeground(int fd) {
  constexpr const char* kBackground =
      "ripple was started in the background and cannot wait for the terminal; start it in the "
      "foreground";
  struct sigaction stop_course {};
  sigaction(SIGTTOU, nullptr, &stop_course);
  struct sigaction note {};
  note.sa_handler = NoteContinued;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  struct sigaction before {};
  sigaction(SIGCONT, &note, &before);
  Result<void> outcome = Success();
  while (true) {
    const pid_t foreground = tcgetpgrp(fd);
    if (foreground < 0) {
      outcome = FailureFromErrno("cannot tell which job the terminal belongs to");
      break;
    }
    if (foreground == getpgrp()) break;
    if (stop_course.sa_handler == SIG_IGN) {
      outcome = Failure{kBackground};
      break;
    }
    // The whole job stops, as the terminal stops it when a background job
    // changes its settings; a job whose shell has gone (an orphaned process
    // group) is not stopped, and the signal comes back at once.
    continued = 0;
    kill(0, SIGTTOU);
    if (continued == 0) {
      outcome = Failure{kBackground};
      break;
    }
  }
  sigaction(SIGCONT, &before, nullptr);
  return outcome;
}

Result<std::unique_ptr<TerminalSession>> TerminalSession::Begin(int input_fd, int output_fd,
                                                                UnreadInput unread,
                                                                Palette palette) {
  if (signal_state.active != 0) return Failure{"the terminal is already in use", EBUSY};
  termios saved{};
  if (tcgetattr(input_fd, &saved) != 0) {
    return FailureFromErrno("cannot read the terminal's settings");
  }
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return FailureFromErrno("cannot make a pipe");
  signal_state.input_fd = input_fd;
  signal_state.output_fd = output_fd;
  signal_state.wake_write_fd = wake[1];
  signal_state.saved = saved;
  signal_state.raw = RawFrom(saved);
  signal_state.discard_unread = unread == UnreadInput::kDiscard;
  signal_state.reset_palette = palette == Palette::kReset;
  signal_state.resized = 0;
  signal_state.stopped = 0;
  InstallHandlers();
  signal_state.active = 1;
  const termios raw = signal_state.raw;
  if (tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    Failure failure = FailureFromErrno("cannot put the terminal in raw mode");
    signal_state.active = 0;
    RemoveHandlers();
    close(wake[0]);
    close(wake[1]);
    return failure;
  }
  std::unique_ptr<TerminalSession> session(new TerminalSession(output_fd, wake[0]));
  session->Write(kEnterSequence);
  return session;
}

TerminalSession::~TerminalSession() {
  Restore();
}

void TerminalSession::Restore() {
  if (restored_) return;
  restored_ = true;
  // No job-control signal may come between: the handlers look at the
  // same state.
  sigset_t job_control;
  sigemptyset(&job_control);
  sigaddset(&job_control, SIGTSTP);
  sigaddset(&job_control, SIGCONT);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &job_control, &before);
  if (signal_state.stopped == 0) {
    if (signal_state.reset_palette) {
      WriteWithoutWaiting(signal_state.output_fd, kConsolePaletteReset.data(),
                          kConsolePaletteReset.size());
    }
    WriteWithoutWaiting(signal_state.output_fd, kLeaveSequence.data(), kLeaveSequence.size());
  }
  PutSettingsBack();
  signal_state.active = 0;
  signal_state.stopped = 0;
  RemoveHandlers();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(signal_state.wake_write_fd);
  close(wake_read_fd_);
  signal_state.wake_write_fd = -1;
  wake_read_fd_ = -1;
}

bool TerminalSession::ResizePending() const {
  return signal_state.resized != 0;
}

bool TerminalSession::Suspended() {
  return signal_state.active != 0 && signal_state.stopped != 0;
}

bool TerminalSession::TakeResize() {
  // The pipe is drained first: a signal that comes in between leaves both
  // its flag and its byte for the next look.
  char drained[64];
  while (wake_read_fd_ >= 0 && read(wake_read_fd_, drained, sizeof drained) > 0) {
  }
  if (signal_state.resized == 0) return false;
  signal_state.resized = 0;
  return true;
}

bool TerminalSession::Write(std::string_view bytes) {
  output_.Write(bytes);
  return !output_.broken();
}

}  // namespace ripple
