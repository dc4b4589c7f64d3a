#pragma once

#include <SDL.h>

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
// scaling (SharpEnlargement) instead. It follows the
// drawing: shown at the per-column polls at most once per display refresh,
// and always when an image ends. Waiting for a key sleeps on the event
// queue. Closing the window ends the input, which ends the program as Esc.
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
  // Draws the picture into a drawable of that size and shows it.
  void Draw(const ScreenState& screen, int width, int height);
  void ToggleFullscreen();
  void SetFullscreen(bool on);
  // The picture enlarged by a whole scale, from which the window's smaller
  // one is reduced smoothly; null where the renderer cannot draw into a
  // texture.
  SDL_Texture* SharpTexture(int scale);
  void SaveScreenshot();
  void ShowTitle(const std::string& note);
  void CloseWindow();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* sharp_ = nullptr;  // the picture at sharp_scale_ times its size
  int sharp_scale_ = 0;
  int shown_width_ = 0;  // the drawable's size at the last picture shown
  int shown_height_ = 0;
  bool fullscreen_ = false;
  // Fullscreen made by the window itself, where no window manager answers
  // the request; the place and size it came from.
  bool covering_screen_ = false;
  SDL_Rect windowed_{};
  std::vector<std::uint32_t> pixels_;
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
