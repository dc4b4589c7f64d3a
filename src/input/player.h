#pragma once

#include <cstdint>
#include <optional>

#include "display/column_pace.h"
#include "input/keyboard_controller.h"
#include "services/keyboard.h"
#include "services/presenter.h"

namespace ripple {

// The rates a player plays at, in images a second: --play=N takes any of
// 1..60, and + and - step along these.
inline constexpr int kSlowestPlay = 1;
inline constexpr int kFastestPlay = 60;
inline constexpr int kDefaultPlay = 8;  // a period in 2 s

// The next rate up or down the steps from `rate`, which may lie between
// two of them; the slowest and the fastest stay where they are.
int FasterPlay(int rate);
int SlowerPlay(int rate);

// Plays the images by itself: each time the program waits for a key, and
// at least 1/N s has passed since the image before began, it types A for
// the user. So every image it shows is complete, and the wave display's
// own rules (a key stops an image being drawn; drain, then wait) are
// untouched.
//
// It stands between the display's keys and presenter and the program.
// Space plays and pauses, + and - change the rate (the keyboard hands
// those keys here and never to the program); an A of the user's while
// playing shows the next image and pauses; an Esc that stops an image
// being drawn pauses, so that the next Esc ends; every other key goes
// through.
class Player : public KeySource, public Presenter, public PlayerControl {
 public:
  // Paused, or playing at `rate` from the start.
  Player(KeySource& keys, Presenter& shown, ColumnWait& wait, std::optional<int> rate);

  bool KeyAvailable() override;
  KeyPair ReadKey() override;
  bool InputEnded() override { return !typed_ && keys_.InputEnded(); }
  void WaitForKey() override;

  bool OpenGraphicsMode() override;
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  bool WatchesColumns() const override { return shown_.WatchesColumns(); }
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override { shown_.RestoreTextMode(screen); }
  void PlayStateChanged(const PlayState& state) override { shown_.PlayStateChanged(state); }

  void PlayerKey(PresenterAction action) override;

  const PlayState& state() const { return state_; }

 private:
  void Change(PlayState state);
  bool Due() { return wait_.NowUs() >= began_us_ + 1000000 / state_.rate; }

  KeySource& keys_;
  Presenter& shown_;
  ColumnWait& wait_;
  PlayState state_;
  std::optional<KeyPair> typed_;  // read ahead, or typed by the player
  const ScreenState* screen_ = nullptr;
  std::int64_t began_us_ = 0;  // when the image on the screen began
  bool waited_ = false;        // the program has waited for a key since then
};

}  // namespace ripple
