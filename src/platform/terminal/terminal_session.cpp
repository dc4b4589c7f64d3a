#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "platform/posix/termination_signals.h"

namespace ripple {

namespace {

// What a signal handler needs to give the terminal back. A signal may come
// at any moment, so this cannot live in the session object; it is filled
// before the handlers are installed and only flags change afterwards.
struct SignalState {
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t resized = 0;
  int input_fd = -1;
  int output_fd = -1;
  int wake_write_fd = -1;
  termios saved{};
};
SignalState signal_state;

// The signals of a crash. A request to end (SIGTERM, SIGHUP, SIGQUIT) is
// not among them: it unwinds the program, which gives the terminal back on
// its ordinary way out. SIGINT is not either: with the keyboard's signals
// off, Ctrl+C is a key.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous_crash[std::size(kCrashSignals)];
struct sigaction previous_resize;

// A stack of its own for the crash handler, so that it can still run when
// the program's stack has overflowed.
constexpr std::size_t kHandlerStackBytes = 64 * 1024;
alignas(16) char handler_stack[kHandlerStackBytes];
stack_t previous_handler_stack;

// CAN ends an escape sequence the interrupted program was in the middle of
// writing, so that the terminal reads what follows as a fresh sequence.
constexpr char kCancelThenLeave[] = "\x18\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l\x1b[23;2t";

void WriteFromHandler(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Only async-signal-safe calls: write and tcsetattr.
void GiveTerminalBackFromHandler() {
  if (signal_state.active != 0) {
    signal_state.active = 0;
    WriteFromHandler(signal_state.output_fd, kCancelThenLeave, sizeof kCancelThenLeave - 1);
    tcsetattr(signal_state.input_fd, TCSANOW, &signal_state.saved);
  }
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

}  // namespace

Result<std::unique_ptr<TerminalSession>> TerminalSession::Begin(int input_fd, int output_fd) {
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
  signal_state.resized = 0;
  InstallHandlers();
  signal_state.active = 1;
  const termios raw = RawFrom(saved);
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
  Write(kLeaveSequence);
  tcsetattr(signal_state.input_fd, TCSANOW, &signal_state.saved);
  signal_state.active = 0;
  RemoveHandlers();
  close(signal_state.wake_write_fd);
  close(wake_read_fd_);
  signal_state.wake_write_fd = -1;
  wake_read_fd_ = -1;
}

bool TerminalSession::ResizePending() const {
  return signal_state.resized != 0;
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
