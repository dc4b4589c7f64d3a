/*
 * Appends timestamped events as text lines to a file chosen by the environment. Each event is
 * formatted in a buffer on the stack, with the clock read at that moment, and goes straight to the
 * descriptor through WriteLine, so no lock or shared buffer is needed. FromEnvironment gives null
 * when tracing is off or the file cannot be opened.
 */
#include "platform/terminal/terminal_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ripple {

std::unique_ptr<TerminalTrace> TerminalTrace::FromEnvironment() {
  const char* path = std::getenv("RIPPLE_TERMINAL_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "ripple: RIPPLE_TERMINAL_TRACE: cannot open %s: %s\n", path,
                 std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<TerminalTrace>(fd);
}

TerminalTrace::~TerminalTrace() {
  if (fd_ >= 0) close(fd_);
}

std::int64_t TerminalTrace::NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TerminalTrace::ImageStarted(int image) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "start %d %" PRId64 "\n", image, NowUs());
  WriteLine(line, length);
}

void TerminalTrace::PictureShown(int image, int column, bool final, std::size_t bytes) {
  // WriteLine trusts the length snprintf returns, which counts characters even past the buffer's
  // end, so the buffer must hold the longest line: 79 characters with 32-bit int and 64-bit
  // size_t.
  char line[96];
  const int length = std::snprintf(line, sizeof line, "shown %d %d %s %zu %" PRId64 "\n", image,
                                   column, final ? "final" : "follow", bytes, NowUs());
  WriteLine(line, length);
}

void TerminalTrace::WriteLine(const char* line, int length) {
  // O_APPEND makes each line one write at the end, whichever thread writes
  // it; a lost line only thins the record.
  if (length > 0 && write(fd_, line, static_cast<std::size_t>(length)) < 0) return;
}

}  // namespace ripple
