#include "platform/system/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "display/run_control.h"

namespace ripple {

namespace {

// Every signal that comes from outside and whose default action ends the
// process, so that none of them leaves the terminal raw or a recording
// unfinished: the requests to end, the user's own, the timers and limits,
// and the real-time signals the C library leaves to programs. SIGINT is the
// program's own (Ctrl+C is a key), SIGPIPE and SIGXFSZ are ignored, and the
// signals of a fault cannot be unwound from (the terminal gives itself back
// on those).
constexpr int kFixedSignals[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGXCPU, SIGSTKFLT};

// Filled once, before any handler is installed.
std::array<int, std::size(kFixedSignals) + NSIG> signals{};
std::size_t signal_count = 0;

void ListSignals() {
  signal_count = 0;
  for (const int signal_number : kFixedSignals) signals[signal_count++] = signal_number;
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    signals[signal_count++] = signal_number;
  }
}

// What the handler may touch: a flag and a pipe.
// An atomic, as threads other than the one the handler runs on may look.
std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wake_read_fd = -1;
int wake_write_fd = -1;
std::array<struct sigaction, signals.size()> previous{};
void (*volatile urgent_restore)() = nullptr;

void NoteSignal(int signal_number) {
  if (pending_signal != 0) {
    // Asked again while the first request is being carried out: no more
    // waiting for the way out. The signal is blocked while this runs and
    // takes its default course as soon as the handler returns.
    if (auto* restore = urgent_restore; restore != nullptr) restore();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  pending_signal = signal_number;
  if (wake_write_fd >= 0) {
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t put = ::write(wake_write_fd, &byte, 1);
    errno = saved_errno;
  }
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_fd = fds[0];
    wake_write_fd = fds[1];
  }
  pending_signal = 0;
  ListSignals();
  struct sigaction note {};
  note.sa_handler = NoteSignal;
  sigemptyset(&note.sa_mask);
  for (std::size_t k = 0; k < signal_count; ++k) sigaddset(&note.sa_mask, signals[k]);
  // No SA_RESTART, so that a blocking read or wait returns to look at the
  // flag.
  note.sa_flags = 0;
  for (std::size_t k = 0; k < signal_count; ++k) sigaction(signals[k], &note, &previous[k]);
}

TerminationSignals::~TerminationSignals() {
  for (std::size_t k = 0; k < signal_count; ++k) sigaction(signals[k], &previous[k], nullptr);
  if (wake_read_fd >= 0) ::close(wake_read_fd);
  if (wake_write_fd >= 0) ::close(wake_write_fd);
  wake_read_fd = wake_write_fd = -1;
  // The request has been carried out by now; the caller holds its signal.
  pending_signal = 0;
}

int TerminationSignals::Pending() {
  return pending_signal;
}

void SetUrgentRestore(void (*restore)()) {
  urgent_restore = restore;
}

int TerminationSignals::WakeFd() {
  return wake_read_fd;
}

void ThrowIfTerminationPending() {
  if (const int signal_number = pending_signal; signal_number != 0) {
    throw StopRequested{signal_number, std::nullopt};
  }
}

void EndBySignal(int signal_number, int exit_status) {
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  ::_exit(exit_status);  // for a signal whose default is not to end
}

}  // namespace ripple
