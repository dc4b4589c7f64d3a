#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/column_pace.h"
#include "input/script_keyboard.h"
#include "platform/display.h"
#include "platform/web/web_key_map.h"
#include "services/keyboard.h"
#include "services/presenter.h"
#include "services/screen.h"

namespace ripple {

// Where the program stands, as the page tells its readers.
enum class RunState : std::uint8_t { kDrawing, kWaiting, kEnded };

struct PageStatus {
  RunState state = RunState::kDrawing;
  std::int64_t images_ended = 0;
  std::string caption;  // the image's caption line, as UTF-8
  friend bool operator==(const PageStatus&, const PageStatus&) = default;
};

// What the web display needs of the page it runs in. The program runs on
// the browser's one thread, so the browser shows the canvas and delivers
// key events only while the program has yielded to it.
class WebPage {
 public:
  virtual ~WebPage() = default;
  // A clock in milliseconds.
  virtual double NowMs() = 0;
  // The 640x480 picture as RGBA bytes, row by row, into the canvas.
  virtual void ShowPicture(const std::uint8_t* rgba) = 0;
  // The colour of the page around the canvas.
  virtual void ShowBorder(Rgb8 colour) = 0;
  virtual void ShowStatus(const PageStatus& status) = 0;
  // The oldest keydown the program has not taken yet, the page's buttons
  // included.
  virtual std::optional<BrowserKey> TakeKeyEvent() = 0;
  // Hands the thread to the browser until its next display refresh.
  virtual void YieldUntilRefresh() = 0;
  // Hands the thread to the browser only until it has done what came
  // meanwhile: its events, and a display refresh if one is due.
  virtual void YieldToBrowser() = 0;
  // Whether the browser has shown a display refresh since the last
  // picture, so that a new picture would be seen.
  virtual bool PictureWanted() = 0;
  // Hands the thread to the browser until a key event has come, and only
  // until then.
  virtual void YieldUntilKeyEvent() = 0;
  // Whether the player plays, and at how many images a second.
  virtual void ShowPlayState(const PlayState& state) = 0;
};

// The screen in a canvas and the keyboard through the browser's key
// events, or through a key script.
//
// The loop runs on the page's thread, so the display hands the thread back
// to the browser at its looks at the keyboard: after a slice of drawing,
// just long enough for the browser to take its events and show a refresh,
// with the picture as it stands when the last one has been seen; and while
// the loop waits for a key, until one comes. Drawing never waits for a
// display refresh: keys typed ahead, a held key or a key script are drawn
// as fast as the page can. Until the first image has ended, nothing is
// shown and the loop does not yield at all. With a key script the script
// is the keyboard, exactly as on the headless display, and the browser's
// keys are dropped; the run then never waits on the user.
//
// A paced image (?pace=N) waits for its columns on the browser's clock, a
// display refresh at a time, showing the picture at each.
//
// The page starts the run itself (web_main.cpp) rather than through the
// table of displays: there is no command line to choose from.
class WebDisplay : public InteractiveDisplay {
 public:
  // How long the loop draws before it lets the browser show the picture.
  static constexpr double kDefaultSliceMs = 10.0;

  // The script, when there is one, must have passed CheckKeyScript.
  WebDisplay(WebPage& page, std::optional<std::string> script, double slice_ms = kDefaultSliceMs);

  // Types A at each of the next `count` waits for a key, before the
  // browser's keys are waited for: the page opened at image N (?start=N)
  // shows each image before it in full, as N presses of A would.
  void TypeAAtWaits(int count) { starting_as_ = count; }
  // Starts `player` playing once those A's are typed and read (?start=N
  // with ?play=R): an A read while playing would pause it.
  void PlayAfterStart(PlayerControl* player) { play_after_start_ = player; }

  KeySource& keys() override { return script_ ? script_->keys() : keyboard_; }
  KeyboardController* keyboard() override { return script_ ? nullptr : &keyboard_; }
  Result<void> Close() override { return Success(); }

  // With a script, the script's keyboard asks the page for its events
  // (the browser's turn) and types the script's keys itself.
  void TakeEvents() override;
  void WaitForEvents() override;

  bool OpenGraphicsMode() override { return true; }
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override;
  void PlayStateChanged(const PlayState& state) override { page_.ShowPlayState(state); }

  // The page's clock, in microseconds.
  std::int64_t NowUs() override;
  void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) override;

 private:
  void TakeBrowserKeys();
  void YieldIfDue();
  void YieldUntilRefresh();
  void YieldToBrowser();
  void Present();
  void Show(RunState state);

  WebPage& page_;
  std::optional<ScriptKeyboard> script_;
  double slice_ms_;
  double resumed_ms_ = 0.0;
  const ScreenState* screen_ = nullptr;  // the screen last reported, for the yields
  std::vector<std::uint8_t> rgba_;
  std::optional<Rgb8> border_shown_;
  PageStatus status_;
  bool image_begun_ = false;  // the status says the image being drawn
  static constexpr unsigned kLooksPerClockRead = 8;
  unsigned looks_ = 0;   // looks at the keyboard
  int starting_as_ = 0;  // A's still to type at waits, for ?start=N
  PlayerControl* play_after_start_ = nullptr;
};

// The caption line of the image on the screen (its number among the
// images), from the characters printed in its text cells, as UTF-8
// without the blanks around it.
std::string ImageCaption(const ScreenState& screen);

}  // namespace ripple
