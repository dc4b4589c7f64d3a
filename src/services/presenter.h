#pragma once

#include <cstdint>

namespace ripple {

struct ScreenState;

// What a player is doing, for a display to show beside the image number:
// playing at `rate` images a second, or paused.
struct PlayState {
  bool playing = false;
  int rate = 0;
  friend bool operator==(const PlayState&, const PlayState&) = default;
};

// What shows the screen to the user: a window, a terminal, a recorder or
// nothing at all. The core tells it when the picture has moved on; it
// decides how often to show it.
class Presenter {
 public:
  virtual ~Presenter() = default;

  // Asked when the program selects the 640x480 16-colour mode. False when
  // the display cannot give it; the program then fails and the screen is
  // left as it was.
  virtual bool OpenGraphicsMode() = 0;

  // A column of the field has been drawn; the keyboard is polled next.
  virtual void ColumnDrawn(const ScreenState& screen, std::int32_t column) = 0;

  // Whether ColumnDrawn may look at the screen. One that never does may be
  // told of a column before its pixels are on the screen: the field then
  // reaches the screen several columns at a time, all of it drawn so far
  // by the time the image ends or anything fails.
  virtual bool WatchesColumns() const { return true; }

  // An image is finished, whole or stopped by a key.
  virtual void ImageEnded(const ScreenState& screen) = 0;

  // The program leaves the graphics mode: the display goes back to the text
  // mode it had at start. The screen is passed as it stands, for a last look.
  virtual void RestoreTextMode(const ScreenState& screen) = 0;

  // The player started, paused or changed its rate; a presenter that shows
  // others passes it on. Never told when no player runs.
  virtual void PlayStateChanged(const PlayState&) {}
};

}  // namespace ripple
