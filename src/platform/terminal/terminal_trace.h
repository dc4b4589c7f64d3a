#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ripple {

// A record of when each picture reached the terminal, for measuring how
// well the terminal keeps up with the drawing. RIPPLE_TERMINAL_TRACE=FILE
// turns it on; each line carries the steady clock in microseconds (the
// system's CLOCK_MONOTONIC, which a script can read too):
//
//   start IMAGE MICROSECONDS                  the image's first column is drawn
//   shown IMAGE COLUMN final|follow BYTES MICROSECONDS
//                                             a picture was written whole
//
// IMAGE counts the images begun, from 0; COLUMN is the last column of the
// field the picture holds (639 for a complete image); "final" is the
// picture of an image that has ended, "follow" one taken while it was drawn.
// Lines may come from the drawing's thread and the picture's thread; each
// is one write, so they never mix.
class TerminalTrace {
 public:
  // The trace the environment asks for, or none. A file that cannot be
  // opened is said on standard error once and the run goes on without it.
  static std::unique_ptr<TerminalTrace> FromEnvironment();

  // Writes to fd, which it closes at the end.
  explicit TerminalTrace(int fd) : fd_(fd) {}
  ~TerminalTrace();
  TerminalTrace(const TerminalTrace&) = delete;
  TerminalTrace& operator=(const TerminalTrace&) = delete;

  void ImageStarted(int image);
  void PictureShown(int image, int column, bool final, std::size_t bytes);

  static std::int64_t NowUs();

 private:
  void WriteLine(const char* line, int length);
  int fd_;
};

}  // namespace ripple
