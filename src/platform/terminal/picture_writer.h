#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
// thread renders the next picture while the other writes the last. It
// holds at most one picture waiting to be rendered; a newer one takes its
// place, so the terminal always gets the newest screen next and never a
// queue of stale ones. The last picture posted is always the last one
// shown.
//
// The writes go through a descriptor of their own that never blocks
// (the shell shares the terminal's), so that Stop can always end a write
// to a terminal that has stopped reading.
class PictureWriter {
 public:
  // Renders a job into the bytes that draw it.
  using Render = std::function<std::string(const PictureJob&)>;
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
  // Posted, being rendered, rendered and not yet written, being written.
  std::unique_ptr<PictureJob> waiting_;
  std::unique_ptr<PictureJob> current_;
  std::unique_ptr<PictureJob> rendered_;
  std::unique_ptr<PictureJob> writing_;
  std::string rendered_bytes_;
  bool has_waiting_ = false;
  bool rendering_ = false;
  bool has_rendered_ = false;
  bool writing_now_ = false;
  bool stopping_ = false;
  bool broken_ = false;
  std::thread thread_;  // writes
  std::thread render_thread_;
};

}  // namespace ripple
