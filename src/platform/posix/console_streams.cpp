#include "platform/system/console_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/termination_signals.h"

namespace ripple {

namespace {

constexpr int kWaitSliceMs = 50;

}  // namespace

const std::string_view kNullDeviceName = "/dev/null";
const std::string_view kConsoleName = "terminal";

bool OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as the ones below it are open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    if (opened >= 0) ::close(opened);
    return false;
  }
  return true;
}

bool IsConsole(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return true;
  return !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode));
}

bool DescriptorInput::Refill() {
  while (!ended_) {
    if (!WaitUntilReadable()) break;
    const ssize_t got = ::read(fd_, block_.data(), block_.size());
    if (got > 0) {
      next_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      ThrowIfTerminationPending();
      continue;
    }
    break;  // the end of the input, or a read error, which ends it too
  }
  ended_ = true;
  return false;
}

bool DescriptorInput::WaitUntilReadable() {
  for (;;) {
    // A termination signal wakes the wait through its pipe.
    pollfd watched[2] = {{fd_, POLLIN, 0}, {TerminationSignals::WakeFd(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, while_waiting_ ? kWaitSliceMs : -1);
    ThrowIfTerminationPending();
    if (ready > 0 && watched[0].revents != 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // let the read report it
    if (while_waiting_ && !while_waiting_()) return false;
  }
}

void DescriptorOutput::Write(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    // A termination signal interrupts a write that waits; so does any
    // other handled signal, and only the termination ends the run.
    ThrowIfTerminationPending();
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      pollfd watched[2] = {{fd_, POLLOUT, 0}, {TerminationSignals::WakeFd(), POLLIN, 0}};
      ::poll(watched, 2, kWaitSliceMs);
    } else {
      // EPIPE with the signal ignored, ENOSPC, EFBIG, EIO, ...
      broken_ = true;
      if (put < 0 && errno != EPIPE) failure_cause_ = errno;
      if (put == 0) failure_cause_ = EIO;
    }
  }
}

int FinishStandardOutput(int exit_status, std::FILE* errors) {
  errno = 0;
  const bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!lost || errno == EPIPE) return exit_status;
  // A failure found by an earlier write has left errno to others since.
  const int cause = errno != 0 ? errno : EIO;
  std::fprintf(errors, "ripple: %s\n", StandardOutputFailure(cause).message.c_str());
  return exit_status == 0 ? 1 : exit_status;
}

}  // namespace ripple
