#pragma once

#include <optional>

#include "display/column_pace.h"
#include "input/keyboard_controller.h"
#include "input/player.h"
#include "platform/display.h"
#include "services/keyboard.h"
#include "services/presenter.h"

namespace ripple {

// What stands between a display and the program, wired the same way for
// every entry (the command line's launch, the page): the pace, when one is
// asked for, and a player on a keyboard the user types on, which Space
// starts when `play` did not. The keys and the presenter given are the
// display's, as the entry has wrapped them (a recorder, a watch for
// termination signals); the program reads keys() and shows through
// presenter(). Lives as long as the run.
class DisplayWiring {
 public:
  struct Settings {
    std::optional<int> pace;  // columns a second
    std::optional<int> play;  // images a second, playing from the start
    bool with_player = true;  // false when the keys are not typed on the display
  };

  DisplayWiring(KeyboardController* keyboard, KeySource& keys, Presenter& presenter,
                ColumnWait& wait, const Settings& settings)
      : keyboard_(settings.with_player ? keyboard : nullptr), keys_(&keys), presenter_(&presenter) {
    if (settings.pace) {
      presenter_ = &paced_.emplace(*presenter_, *keys_, wait, ColumnPace(*settings.pace));
    }
    if (keyboard_ != nullptr) {
      player_.emplace(*keys_, *presenter_, wait, settings.play);
      keyboard_->AttachPlayer(&*player_);
      keys_ = &*player_;
      presenter_ = &*player_;
    }
  }
  ~DisplayWiring() {
    if (keyboard_ != nullptr) keyboard_->AttachPlayer(nullptr);
  }
  DisplayWiring(const DisplayWiring&) = delete;
  DisplayWiring& operator=(const DisplayWiring&) = delete;

  KeySource& keys() { return *keys_; }
  Presenter& presenter() { return *presenter_; }
  // The player, when the display has a keyboard for it.
  Player* player() { return player_ ? &*player_ : nullptr; }

 private:
  KeyboardController* keyboard_;
  KeySource* keys_;
  Presenter* presenter_;
  std::optional<PacedPresenter> paced_;
  std::optional<Player> player_;
};

}  // namespace ripple
