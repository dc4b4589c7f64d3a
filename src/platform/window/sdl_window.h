#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/column_pace.h"
#include "platform/display.h"
#include "platform/image_title.h"
#include "platform/window/sdl_key_map.h"
#include "services/keyboard.h"
#include "services/picture_scaling.h"
#include "services/presenter.h"

namespace ripple {

struct WindowOptions {
  std::optional<int> scale;  // default: the largest whole scale that fits the desktop
  bool fit = false;          // the picture fills the window at any size
  bool fullscreen = false;
  std::string screenshot_folder = ".";
};

// The screen in a desktop window and the keyboard through its events.
//
// The window opens when the program selects the graphics mode and closes
// when it returns to text mode. The picture is scaled by whole numbers with
// nearest-neighbour sampling, centred on the border colour; in fullscreen
// and with --scale=fit it fills the window's height (or width) by sharp
// scaling (SharpEnlargement) instead. The window draws into its own pixels
// (SDL's window surface: shared memory with an X server), and redraws and
// sends only the part of the picture that changed since it was last shown.
// It follows the drawing: shown at the per-column polls at most once per
// display refresh, and always when an image ends. Waiting for a key sleeps
// on the event queue. Closing the window ends the input, which ends the
// program as Esc.
class SdlWindow : public InteractiveDisplay {
 public:
  // Fails when no graphical display can be reached.
  static Result<std::unique_ptr<SdlWindow>> Connect(WindowOptions options);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void TakeEvents() override;
  void WaitForEvents() override;
  bool EventsEnded() override { return closed_; }

  bool OpenGraphicsMode() override;
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override;
  // The player's state goes in the title, beside the image number.
  void PlayStateChanged(const PlayState& state) override;

  // Between the columns of a paced image: the events are handled as they
  // come, and a column not shown yet is shown at the next refresh.
  void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) override;

  // Keeps the window answering while the program waits on redirected
  // input; false once the window has been closed.
  bool KeepAlive();

  std::function<bool()> WhileWaiting() override;
  // Closes the window, if it is still open; fails when it could not be
  // opened at all.
  Result<void> Close() override;

 private:
  explicit SdlWindow(WindowOptions options) : options_(std::move(options)) {
    keyboard_.TakeScreenshotKeys();
  }

  void Pump();
  // Pump, unless it ran in the same millisecond.
  void PumpWhileDrawing(std::uint64_t now_ms);
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  void Present(const ScreenState& screen);
  // The pixels the picture is drawn into: the window's own where they hold
  // four 8-bit channels, else one of that kind copied into them.
  SDL_Surface* DrawingSurface(SDL_Surface* window_surface);
  void ToggleFullscreen();
  void SetFullscreen(bool on);
  void SaveScreenshot();
  void ShowTitle(const std::string& note);
  void CloseWindow();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* drawn_on_ = nullptr;  // the window's surface last drawn on (SDL's)
  SDL_Surface* staging_ = nullptr;   // four 8-bit channels, for other surfaces
  ScaledPicture picture_;
  // What the window shows: the colour indices, their colours and the
  // border's, in the surface's own values; the whole window is drawn again
  // when `redraw_` is set.
  std::vector<std::uint8_t> shown_;
  std::array<std::uint32_t, 16> shown_colours_{};
  std::uint32_t shown_border_ = 0;
  bool redraw_ = true;
  bool fullscreen_ = false;
  // Fullscreen made by the window itself, where no window manager answers
  // the request; the place and size it came from.
  bool covering_screen_ = false;
  SDL_Rect windowed_{};
  const ScreenState* screen_ = nullptr;  // the screen last shown, for repaints
  std::uint64_t last_present_ms_ = 0;
  std::uint64_t last_pump_ms_ = 0;
  bool behind_ = false;  // columns drawn since the picture was last shown
  std::uint64_t refresh_interval_ms_ = 16;
  std::uint64_t title_reset_ms_ = 0;  // when a note in the title goes
  ImageTitle image_title_{true};
  bool closed_ = false;
  std::optional<Failure> failure_;  // why the window could not be opened
};

// The window's entry in the table of displays.
extern const DisplayKind kWindowDisplay;

}  // namespace ripple
