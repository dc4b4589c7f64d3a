#include "input/player.h"

#include <algorithm>
#include <iterator>

namespace ripple {

namespace {

// One step of + or -: fine where a step is seen, coarser towards the top.
constexpr int kPlaySteps[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60};

constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

// The A a user types, which the player types too.
constexpr KeyPair kA{'A', 0x1E};

bool IsA(KeyPair key) {
  return key.scan_code == kA.scan_code && (key.character == 'a' || key.character == 'A');
}

bool IsEsc(KeyPair key) {
  return key.scan_code == 0x01 && key.character == 27;
}

}  // namespace

int FasterPlay(int rate) {
  const int* next = std::upper_bound(std::begin(kPlaySteps), std::end(kPlaySteps), rate);
  return next == std::end(kPlaySteps) ? kFastestPlay : *next;
}

int SlowerPlay(int rate) {
  const int* at = std::lower_bound(std::begin(kPlaySteps), std::end(kPlaySteps), rate);
  return at == std::begin(kPlaySteps) ? kSlowestPlay : *(at - 1);
}

Player::Player(KeySource& keys, Presenter& shown, ColumnWait& wait, std::optional<int> rate)
    : keys_(keys),
      shown_(shown),
      wait_(wait),
      state_{rate.has_value(),
             std::clamp(rate.value_or(kDefaultPlay), kSlowestPlay, kFastestPlay)} {}

bool Player::KeyAvailable() {
  if (typed_) return true;
  if (!keys_.KeyAvailable()) return false;
  // Read ahead, to see whether it is the user's A.
  typed_ = keys_.ReadKey();
  // The user's A takes over from the player. So does an Esc read before
  // the program has waited since the image began: it only stops the image
  // or is drained, and where the images take longer to draw than the rate
  // allows the program is always drawing, so an Esc that left the player
  // playing could never end the run.
  const bool stopping_esc = IsEsc(*typed_) && !waited_;
  if (state_.playing && (IsA(*typed_) || stopping_esc)) Change(PlayState{false, state_.rate});
  return true;
}

KeyPair Player::ReadKey() {
  const KeyPair key = *typed_;
  typed_.reset();
  return key;
}

void Player::WaitForKey() {
  waited_ = true;
  if (typed_) return;
  if (!state_.playing || screen_ == nullptr) {
    keys_.WaitForKey();
    return;
  }
  const std::int64_t due = began_us_ + kMicrosecondsPerSecond / state_.rate;
  if (wait_.NowUs() >= due) {
    typed_ = kA;
    return;
  }
  // Returns early for a key, which the program then reads.
  wait_.WaitUntil(*screen_, due);
}

bool Player::OpenGraphicsMode() {
  if (!shown_.OpenGraphicsMode()) return false;
  // Playing from the start is shown from the start.
  if (state_.playing) shown_.PlayStateChanged(state_);
  return true;
}

void Player::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  if (column == 0) {
    began_us_ = wait_.NowUs();
    waited_ = false;
  }
  screen_ = &screen;
  shown_.ColumnDrawn(screen, column);
}

void Player::ImageEnded(const ScreenState& screen) {
  screen_ = &screen;
  shown_.ImageEnded(screen);
}

void Player::PlayerKey(PresenterAction action) {
  switch (action) {
    case PresenterAction::kPlayOrPause:
      Change(PlayState{!state_.playing, state_.rate});
      break;
    case PresenterAction::kPlayFaster:
      Change(PlayState{state_.playing, FasterPlay(state_.rate)});
      break;
    case PresenterAction::kPlaySlower:
      Change(PlayState{state_.playing, SlowerPlay(state_.rate)});
      break;
    default:
      break;
  }
}

void Player::Change(PlayState state) {
  state_ = state;
  shown_.PlayStateChanged(state_);
}

}  // namespace ripple
