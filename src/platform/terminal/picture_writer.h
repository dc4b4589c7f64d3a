#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_layout.h"
#include "services/screen.h"

namespace ripple {

// One picture to show: a copy of the screen as it stood, with what the
// terminal must be told before it.
struct PictureJob {
  ScreenState screen;
  TerminalSize size;
  int image = 0;        // the images begun before this one
  int column = 0;       // the last column of the field drawn
  bool final = false;   // the image has ended
  bool afresh = false;  // the terminal's contents are no longer the last picture
  std::string prefix;   // written before the picture (the title)
};

// Renders and writes the pictures on threads of their own, so that the
// drawing never waits for the terminal: a terminal such as tmux takes
// longer to read a picture than the program takes to draw an image. One
// thread renders while the other writes: the first parts of a picture go
// to the terminal while the rest is still being rendered, and the next
// picture is rendered while the last is still being written. It holds at
// most one picture waiting to be rendered; a newer one takes its place, so
// the terminal always gets the newest screen next and never a queue of
// stale ones. The last picture posted is always the last one shown.
//
// The writes go through a descriptor of their own that never blocks
// (the shell shares the terminal's), so that Stop can always end a write
// to a terminal that has stopped reading.
class PictureWriter {
 public:
  // Hands on the first bytes of a picture while the rest is rendered.
  using Part = std::function<void(std::string bytes)>;
  // Renders a job into the bytes that draw it: those given to `part` as
  // they come, then those returned.
  using Render = std::function<std::string(const PictureJob&, const Part& part)>;
  // Told of each picture written whole, with its size in bytes.
  using Shown = std::function<void(const PictureJob&, std::size_t)>;
  // True while the terminal is not the program's to write to (given back
  // for a stop): the writes wait.
  using Held = std::function<bool()>;

  PictureWriter(int output_fd, Render render, Shown shown, Held held = {});
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Fills the waiting job (its earlier contents are dropped, but not its
  // need to start afresh nor a prefix that the new job lacks) and wakes the
  // thread. `fill` runs under the lock and sets every field but prefix and
  // afresh, which are merged.
  void Post(const std::function<void(PictureJob&)>& fill, bool afresh, std::string prefix);

  // Until every picture posted has been written or dropped.
  void WaitUntilIdle();

  // Ends the thread. A picture half written gets a short grace to finish;
  // after that it is cut off with CAN, which ends the escape sequence it
  // may be in, so that what the terminal is told next is read afresh.
  void Stop();

  // Whether the terminal went away (a write failed for good).
  bool broken() const;

 private:
  // A picture on its way: its parts rendered and not yet written, in
  // order.
  struct Stream {
    std::unique_ptr<PictureJob> job;
    std::deque<std::string> parts;
    std::size_t bytes = 0;  // of every part, written or not
    bool complete = false;  // rendered to its end
    bool begun = false;     // its first part was written (or dropped)
    bool failed = false;    // a part could not be written: the rest is dropped
  };

  void RenderPictures();
  void WritePictures();
  bool WriteAll(const std::string& bytes);
  bool Stopping() const;

  int fd_;
  int stop_read_fd_ = -1;
  int stop_write_fd_ = -1;
  Render render_;
  Shown shown_;
  Held held_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Posted and not yet taken to be rendered.
  std::unique_ptr<PictureJob> waiting_;
  bool has_waiting_ = false;
  // At most two: the front one is being written, and the back one may
  // still be rendered (the front one itself, or the next).
  std::deque<Stream> streams_;
  bool rendering_ = false;
  // Jobs done with, kept for their screens' memory.
  std::vector<std::unique_ptr<PictureJob>> spare_;
  bool stopping_ = false;
  bool broken_ = false;
  std::thread thread_;  // writes
  std::thread render_thread_;
};

}  // namespace ripple
