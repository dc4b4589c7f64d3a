#include "platform/terminal/picture_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/system/quiet_thread.h"

namespace ripple {

namespace {

// How long a picture half written when the program leaves may take to
// finish: a few slices of 20 ms, as giving the terminal back allows.
constexpr int kGraceSlices = 10;
constexpr int kGraceSliceMs = 20;
// A picture goes out in parts of this size, and before each the writer
// looks whether the terminal is still the program's: a stop gives it back
// to the shell from the drawing's thread, and no more than the part being
// written may follow.
constexpr std::size_t kPartBytes = 16 * 1024;

// The terminal opened afresh, so that its own descriptor can be
// non-blocking without changing the one the shell shares; a descriptor
// that names no file to open again is duplicated, and then waits as
// before.
int OwnNonBlockingDescriptor(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) == 0) {
    const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) return own;
  }
  return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

PictureWriter::PictureWriter(int output_fd, Render render, Shown shown, Held held)
    : fd_(OwnNonBlockingDescriptor(output_fd)),
      render_(std::move(render)),
      shown_(std::move(shown)),
      held_(std::move(held)),
      waiting_(std::make_unique<PictureJob>()) {
  int stop[2] = {-1, -1};
  if (pipe2(stop, O_NONBLOCK | O_CLOEXEC) == 0) {
    stop_read_fd_ = stop[0];
    stop_write_fd_ = stop[1];
  }
  thread_ = StartQuietThread([this] { WritePictures(); });
  try {
    render_thread_ = StartQuietThread([this] { RenderPictures(); });
  } catch (...) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    throw;
  }
}

PictureWriter::~PictureWriter() {
  Stop();
  if (stop_read_fd_ >= 0) close(stop_read_fd_);
  if (stop_write_fd_ >= 0) close(stop_write_fd_);
  if (fd_ >= 0) close(fd_);
}

void PictureWriter::Post(const std::function<void(PictureJob&)>& fill, bool afresh,
                         std::string prefix) {
  {
    const std::lock_guard lock(mutex_);
    if (!has_waiting_) {
      waiting_->afresh = false;
      waiting_->prefix.clear();
    }
    fill(*waiting_);
    waiting_->afresh = waiting_->afresh || afresh;
    if (!prefix.empty()) waiting_->prefix = std::move(prefix);
    has_waiting_ = true;
  }
  changed_.notify_all();
}

void PictureWriter::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] {
    return (!has_waiting_ && !rendering_ && streams_.empty()) || !thread_.joinable();
  });
}

bool PictureWriter::Stopping() const {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

bool PictureWriter::broken() const {
  const std::lock_guard lock(mutex_);
  return broken_;
}

void PictureWriter::Stop() {
  {
    const std::lock_guard lock(mutex_);
    if (!thread_.joinable() || stopping_) return;
    stopping_ = true;
  }
  changed_.notify_all();
  if (stop_write_fd_ >= 0 && write(stop_write_fd_, "x", 1) < 0) {
    // The pipe holds a byte already: the thread is woken all the same.
  }
  thread_.join();
  render_thread_.join();
  changed_.notify_all();
}

// The next picture is rendered while the last one is written, and a
// picture's parts are written as they are rendered, so that a picture
// costs about the longer of the two instead of their sum. A picture begun
// is always written to its end: it may clear the terminal, which the next
// one then counts on.
void PictureWriter::RenderPictures() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A picture is taken once the last one rendered has begun to be
    // written, so that it is the newest one then. Taken later, as the
    // last one's last part is written, the pictures were no fresher when
    // the terminal kept up, and when it fell behind, two images ending
    // close together lost one of them.
    changed_.wait(lock, [this] { return (has_waiting_ && streams_.size() < 2) || stopping_; });
    if (stopping_) break;
    std::unique_ptr<PictureJob> job;
    if (spare_.empty()) {
      job = std::make_unique<PictureJob>();
    } else {
      job = std::move(spare_.back());
      spare_.pop_back();
    }
    std::swap(waiting_, job);
    has_waiting_ = false;
    rendering_ = true;
    // Elements of a deque stay where they are as others come and go.
    Stream& stream = streams_.emplace_back();
    stream.job = std::move(job);
    stream.failed = broken_;
    const PictureJob& rendered = *stream.job;
    const auto add = [this, &stream](std::string bytes) {
      if (bytes.empty()) return;
      {
        const std::lock_guard hold(mutex_);
        stream.bytes += bytes.size();
        stream.parts.push_back(std::move(bytes));
      }
      changed_.notify_all();
    };
    const bool skip = stream.failed;
    lock.unlock();
    if (!skip) {
      add(rendered.prefix);
      add(render_(rendered, add));
    }
    lock.lock();
    stream.complete = true;
    rendering_ = false;
    changed_.notify_all();
  }
}

void PictureWriter::WritePictures() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      return stopping_ ||
             (!streams_.empty() && (!streams_.front().parts.empty() || streams_.front().complete));
    });
    if (stopping_) break;
    Stream& stream = streams_.front();
    if (!stream.parts.empty()) {
      const std::string part = std::move(stream.parts.front());
      stream.parts.pop_front();
      // A picture not begun when the program is leaving is left out.
      if (!stream.begun && stopping_) stream.failed = true;
      stream.begun = true;
      if (stream.failed) continue;
      lock.unlock();
      const bool written = WriteAll(part);
      lock.lock();
      if (!written) stream.failed = true;
      continue;
    }
    // Rendered to its end and written.
    if (!stream.failed) {
      lock.unlock();
      shown_(*stream.job, stream.bytes);
      lock.lock();
    }
    spare_.push_back(std::move(stream.job));
    streams_.pop_front();
    changed_.notify_all();
  }
}

bool PictureWriter::WriteAll(const std::string& bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  int grace = kGraceSlices;
  while (left > 0) {
    if (held_ && held_()) {
      if (Stopping()) return false;
      pollfd stop{stop_read_fd_, POLLIN, 0};
      poll(&stop, 1, kGraceSliceMs);
      continue;
    }
    const ssize_t written = write(fd_, next, std::min(left, kPartBytes));
    if (written > 0) {
      next += written;
      left -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) {
      const std::lock_guard lock(mutex_);
      broken_ = true;
      return false;
    }
    if (Stopping()) {
      if (grace-- == 0) {
        // Cut off in the middle of a sequence, perhaps: CAN ends it.
        if (write(fd_, "\x18", 1) < 0) return false;
        return false;
      }
      pollfd room{fd_, POLLOUT, 0};
      poll(&room, 1, kGraceSliceMs);
      continue;
    }
    pollfd waits[2] = {{fd_, POLLOUT, 0}, {stop_read_fd_, POLLIN, 0}};
    poll(waits, 2, -1);
  }
  return true;
}

}  // namespace ripple
