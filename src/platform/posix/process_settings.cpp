/*
 * Sets what SIGINT, SIGPIPE and SIGXFSZ do to the process. The constructor fills the shared notice
 * buffer before it installs the handler that writes it, and saves the old SIGINT action for
 * Restore. The other two signals stay ignored after that.
 */
#include "platform/system/process_settings.h"

#include <unistd.h>

#include <cerrno>

namespace ripple {

namespace {

// What the handler writes: filled before it is installed.
char interrupt_notice[ProcessSettings::kLongestNotice + 1];
std::size_t interrupt_notice_length = 0;
volatile std::sig_atomic_t interrupt_noted = 0;

// Only async-signal-safe calls: write.
extern "C" void NoteInterrupt(int) {
  // Later interrupts stop here, so one constructed object gives its notice at most once.
  if (interrupt_noted != 0) return;
  interrupt_noted = 1;
  // write may change errno, which the interrupted code could be about to read.
  const int saved_errno = errno;
  std::size_t written = 0;
  while (written < interrupt_notice_length) {
    const ssize_t put =
        ::write(STDERR_FILENO, interrupt_notice + written, interrupt_notice_length - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  errno = saved_errno;
}

void Ignore(int signal, struct sigaction* previous) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal, &ignore, previous);
}

}  // namespace

ProcessSettings::ProcessSettings(std::string_view notice) {
  Ignore(SIGPIPE, nullptr);
  Ignore(SIGXFSZ, nullptr);
  if (notice.empty()) {
    Ignore(SIGINT, &previous_interrupt_);
    return;
  }
  // Cutting to 199 bytes leaves room for the newline: at most 200 bytes in a buffer of 201.
  notice = notice.substr(0, kLongestNotice - 1);
  notice.copy(interrupt_notice, notice.size());
  interrupt_notice[notice.size()] = '\n';
  interrupt_notice_length = notice.size() + 1;
  interrupt_noted = 0;
  // SA_RESTART: reads and writes the signal interrupts go on by themselves.
  struct sigaction note {};
  note.sa_handler = NoteInterrupt;
  note.sa_flags = SA_RESTART;
  sigemptyset(&note.sa_mask);
  sigaction(SIGINT, &note, &previous_interrupt_);
}

void ProcessSettings::Restore() {
  // The destructor calls this again; a second pass would overwrite any SIGINT action set since the
  // first.
  if (restored_) return;
  restored_ = true;
  sigaction(SIGINT, &previous_interrupt_, nullptr);
}

}  // namespace ripple
