#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "services/console.h"
#include "services/result.h"

namespace ripple {

// Opens the null device (/dev/null, NUL on Windows) on each of standard
// input, output and error that is closed or missing (a program started
// from the Windows desktop has none), so that the first files the program
// opens (a pipe, a picture) never take their numbers and receive what is
// written to the standard streams. Called first thing in main. False when
// one could not be opened: the program must not go on then.
bool OpenClosedStandardStreams();

// The null device and the text window the program runs in, as this
// system's users name them in a command and in words: "/dev/null" and
// "terminal", on Windows "NUL" and "console".
extern const std::string_view kNullDeviceName;
extern const std::string_view kConsoleName;

// Standard input and output count as redirected only when they are a
// regular (disk) file or a pipe, named or not. Everything else counts as
// the console: a terminal or a console, another character device such as
// /dev/null or NUL, a socket (a program started from a desktop menu writes
// to the session's journal through one, and its captions must still reach
// the picture) and a closed or missing stream. `fd` is the C library's
// descriptor (0 for standard input).
bool IsConsole(int fd);

// Redirected standard input, read in large blocks and handed out one byte
// at a time, so that a poll costs no system call.
class DescriptorInput : public ByteInput {
 public:
  explicit DescriptorInput(int fd) : fd_(fd), block_(kBlockBytes) {}

  // Called about every 50 ms while a read has to wait (a window keeps its
  // events flowing this way); returning false gives up: the input has ended.
  void SetWhileWaiting(std::function<bool()> while_waiting) {
    while_waiting_ = std::move(while_waiting);
  }

  std::optional<std::uint8_t> ReadByte() override {
    if (next_ == end_ && !Refill()) return std::nullopt;
    return block_[next_++];
  }

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  bool Refill();
  bool WaitUntilReadable();

  int fd_;
  std::vector<std::uint8_t> block_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  std::function<bool()> while_waiting_;
};

// Redirected standard output. A write that fails (the reader has gone, the
// disk is full) does not stop the run: the rest of the output is dropped,
// and the cause is kept for the report at the end, except for a reader
// that went away, which a pipeline like `ripple | head` means.
//
// A write that has to wait (a pipe nobody reads, a terminal that stopped
// reading) gives way to a request to end: it throws StopRequested.
class DescriptorOutput : public ByteOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;
  bool broken() const { return broken_; }
  // The errno of the write that failed, 0 while none has or when the
  // reader went away.
  int failure_cause() const { return failure_cause_; }

 private:
  int fd_;
  bool broken_ = false;
  int failure_cause_ = 0;
};

// What the report says of output that was lost: "standard output: No
// space left on device".
inline Failure StandardOutputFailure(int cause) {
  return FailureFromErrno("standard output", cause);
}

// Flushes what the program printed through stdio (--help, --version) and
// says so on `errors` when it was lost, except to a reader that went away;
// the exit status becomes 1 then.
int FinishStandardOutput(int exit_status, std::FILE* errors);

}  // namespace ripple
