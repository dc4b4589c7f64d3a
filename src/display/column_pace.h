#pragma once

#include <cstdint>

#include "services/keyboard.h"
#include "services/presenter.h"

namespace ripple {

// The fastest pace a display is asked for, in columns a second: an image
// in 0.64 ms, about as fast as one is drawn.
inline constexpr int kFastestPace = 1000000;

// The clock of a paced image: at N columns a second, column k may be drawn
// once k/N seconds have passed since the image began, so an image takes
// 640/N seconds however fast the machine draws. Times are microseconds on
// whatever steady clock the caller reads; nothing here looks at one.
class ColumnPace {
 public:
  explicit ColumnPace(std::int64_t columns_per_second) : columns_per_second_(columns_per_second) {}

  // The image begins at `now_us`: its first column may be drawn at once.
  void StartImage(std::int64_t now_us) { start_us_ = now_us; }

  // How many columns of the image may have been drawn by `now_us`: one at
  // its start, then one more every 1/N seconds.
  std::int64_t ColumnsAllowed(std::int64_t now_us) const;

  // When the column after `column` may be drawn, so when the poll after
  // `column` is due.
  std::int64_t NextColumnDue(std::int32_t column) const;

  std::int64_t columns_per_second() const { return columns_per_second_; }

 private:
  std::int64_t columns_per_second_;
  std::int64_t start_us_ = 0;
};

// Microseconds on the standard library's steady clock.
std::int64_t SteadyClockUs();

// What a display does while a paced image waits for the time of its next
// column: keep its keyboard live and its picture current.
class ColumnWait {
 public:
  virtual ~ColumnWait() = default;
  // The clock the pace is kept by, in microseconds.
  virtual std::int64_t NowUs() { return SteadyClockUs(); }
  // Returns by `deadline_us`, or as soon as something may have changed: a
  // key typed, the window closed, a request to stop. It may also return
  // early for no reason; the caller looks again.
  virtual void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) = 0;
};

// Draws at a pace: after each column, before the keyboard is polled, waits
// for the time of the next column while the display watches its keyboard,
// and returns at once when a key has come, so the poll that follows stops
// the image after the column being drawn. It only waits: the pixels, the
// keys and the random numbers are those of an unpaced run.
class PacedPresenter : public Presenter {
 public:
  PacedPresenter(Presenter& shown, KeySource& keys, ColumnWait& wait, ColumnPace pace)
      : shown_(shown), keys_(keys), wait_(wait), pace_(pace) {}

  bool OpenGraphicsMode() override { return shown_.OpenGraphicsMode(); }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  void ImageEnded(const ScreenState& screen) override { shown_.ImageEnded(screen); }
  void RestoreTextMode(const ScreenState& screen) override { shown_.RestoreTextMode(screen); }
  void PlayStateChanged(const PlayState& state) override { shown_.PlayStateChanged(state); }

 private:
  Presenter& shown_;
  KeySource& keys_;
  ColumnWait& wait_;
  ColumnPace pace_;
};

}  // namespace ripple
