#include "platform/window/sdl_window.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "display/run_control.h"
#include "platform/pictures/screenshot.h"
#include "platform/window/window_icon.h"
#include "platform/window/window_kind.h"
#include "platform/window/x11_connection.h"
#include "platform/window/x11_title.h"
#include "platform/window/x11_window_manager.h"
#include "services/picture_fit.h"
#include "services/screen.h"

namespace ripple {

namespace {

constexpr const char* kTitle = "ripple";
constexpr std::uint32_t kWaitSliceMs = 500;
constexpr std::uint64_t kTitleNoteMs = 3000;
// Below 640x480 a sampled picture loses whole rows and columns: "16" reads
// "15" and the trace breaks into dashes. The window does not shrink that
// far; a drawable smaller still (a tiny fullscreen display) is filtered.
constexpr int kSmallestWindowWidth = kScreenWidth;
constexpr int kSmallestWindowHeight = kScreenHeight;

std::uint32_t Mapped(const SDL_PixelFormat* format, Rgb8 c) {
  return SDL_MapRGB(format, c.red, c.green, c.blue);
}

// The scale asked for, or the largest that fits the desktop; a scale
// asked for that does not fit is brought down to that one, with a line
// saying so, since a window many times the desktop's size only costs
// memory and shows a corner of the picture.
int ChooseScale(const WindowOptions& options) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return options.scale.value_or(1);
  const int fitting = LargestFittingScale(usable.w, usable.h);
  if (!options.scale) return fitting;
  if (*options.scale <= fitting) return *options.scale;
  std::fprintf(stderr, "ripple: --scale=%d is larger than the desktop (%dx%d); using --scale=%d\n",
               *options.scale, usable.w, usable.h, fitting);
  return fitting;
}

// A display server that has gone away ends the run as a hang-up of the
// terminal would: the screen given back, the last picture recorded, and
// the process ended by SIGHUP.
void ThrowIfServerGone() {
  if (X11ConnectionLost()) throw StopRequested{ServerGoneSignal(), std::nullopt};
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Drivers that open without any display at all: a window there is shown to
// no one and waits for keys no one can type, so they are used only when
// SDL_VIDEODRIVER names them.
bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Without WAYLAND_DISPLAY and without a runtime folder there is no
// compositor to find, and the Wayland client library would say so on
// standard error besides the program's own report.
bool WaylandReachable() {
  return IsSet("WAYLAND_DISPLAY") || IsSet("XDG_RUNTIME_DIR");
}

// Names the display that did not answer, as the user gave it: SDL only
// says "x11 not available".
std::string DisplayNotReached(std::string_view driver, const std::string& sdl_error) {
  const char* variable = driver == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY";
  const char* value = std::getenv(variable);
  std::string reason = driver == "x11" ? "no X server answers at DISPLAY="
                                       : "no Wayland compositor answers at WAYLAND_DISPLAY=";
  reason += value != nullptr && *value != '\0' ? value : "(unset)";
  if (!sdl_error.empty()) reason += " (" + sdl_error + ")";
  return reason;
}

// The first of SDL's drivers, in SDL's order, that reaches a real display;
// or the one SDL_VIDEODRIVER names.
Result<void> InitVideo() {
  if (IsSet("SDL_VIDEODRIVER")) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return Success();
    return Failure{SDL_GetError()};
  }
  // The report names the display that was asked for: X11's when DISPLAY is
  // set, else Wayland's.
  const std::string_view wanted = IsSet("DISPLAY") ? "x11" : "wayland";
  std::string wanted_error;
  for (int k = 0; k < SDL_GetNumVideoDrivers(); ++k) {
    const char* driver = SDL_GetVideoDriver(k);
    if (ShowsNothing(driver) || (std::string_view(driver) == "wayland" && !WaylandReachable())) {
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    const bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (opened) return Success();
    if (wanted == driver) wanted_error = SDL_GetError();
  }
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
    return Failure{"neither DISPLAY nor WAYLAND_DISPLAY is set"};
  }
  return Failure{DisplayNotReached(wanted, wanted_error)};
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::Connect(WindowOptions options) {
  // The program's own settings decide about the interrupt signal, and a
  // program that only waits for a key should not keep the screen awake.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  IgnoreErrorsAboutGoneWindows();
  if (auto video = InitVideo(); !video) return video.failure();
  // SDL would show the window's pixels through an OpenGL texture of the
  // window's size, which on a software renderer costs more than drawing
  // them; an X server takes them from shared memory. Elsewhere (Wayland)
  // the texture is the only way.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(options)));
}

SdlWindow::~SdlWindow() {
  CloseWindow();
  // Without its server SDL would only wait on a dead connection.
  if (!X11ConnectionLost()) SDL_Quit();
}

bool SdlWindow::OpenGraphicsMode() {
  int width = kScreenWidth;
  int height = kScreenHeight;
  SDL_Rect usable{};
  if (options_.fit && !options_.scale) {
    // The largest window that fits, the picture filling it.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      const PictureRect size = LargestFittingWindow(usable.w, usable.h);
      width = size.width;
      height = size.height;
    }
  } else {
    const int scale = ChooseScale(options_);
    width *= scale;
    height *= scale;
  }
  // Fullscreen comes once the window is there, which tells whether a
  // window manager makes it so or the window must cover the screen itself.
  // The window is shown once its pixels are there: where SDL shows them
  // through a renderer, it may need a window of another kind and make the
  // window again, which would flash on the screen first.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             flags);
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    failure_ = Failure{std::string("cannot open the window: ") + SDL_GetError()};
    CloseWindow();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth, kSmallestWindowHeight);
  ShowIcon(window_);
  SDL_ShowWindow(window_);
  if (options_.fullscreen) SetFullscreen(true);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0) {
    refresh_interval_ms_ = 1000 / static_cast<std::uint64_t>(mode.refresh_rate);
  }
  shown_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  redraw_ = true;
  SDL_StartTextInput();
  WatchX11Connection(window_);
  return true;
}

void SdlWindow::CloseWindow() {
  if (X11ConnectionLost()) {
    // Nothing is left to destroy on a server that has gone.
    window_ = nullptr;
  }
  // The window's surface goes with the window.
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  window_ = nullptr;
  drawn_on_ = nullptr;
  screen_ = nullptr;
  redraw_ = true;
}

// A column takes well under a microsecond, and asking the X server for
// events or showing the picture takes many: while an image is drawn the
// server is asked at most once a millisecond (a key is then seen as if
// typed that much later, and still stops the image after the column being
// drawn when it is seen), and the picture is shown once a refresh interval
// has passed since the image began, not at its first column, whose picture
// is the last one shown.
void SdlWindow::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  const std::uint64_t now_ms = SDL_GetTicks64();
  PumpWhileDrawing(now_ms);
  behind_ = true;
  if (column == 0) {
    last_present_ms_ = std::max(last_present_ms_, now_ms);
  } else if (now_ms - last_present_ms_ >= refresh_interval_ms_) {
    Present(screen);
  }
  ThrowIfServerGone();
}

void SdlWindow::PumpWhileDrawing(std::uint64_t now_ms) {
  if (now_ms == last_pump_ms_) return;
  last_pump_ms_ = now_ms;
  Pump();
}

void SdlWindow::WaitUntil(const ScreenState& screen, std::int64_t deadline_us) {
  // Short slices, so that a request to stop is seen within a tenth of a
  // second even at one column a second.
  constexpr std::int64_t kLongestSliceUs = 100000;
  Pump();
  if (!keyboard_.Empty() || closed_) return;
  const std::uint64_t now_ms = SDL_GetTicks64();
  const std::uint64_t refresh_ms = last_present_ms_ + refresh_interval_ms_;
  if (behind_ && now_ms >= refresh_ms) Present(screen);
  std::int64_t wait_us = std::min(deadline_us - SteadyClockUs(), kLongestSliceUs);
  if (behind_) wait_us = std::min<std::int64_t>(wait_us, (refresh_ms - now_ms) * 1000);
  if (wait_us <= 0) return;
  SDL_Event event;
  // SDL waits in whole milliseconds: rounded up, and the pace makes up for
  // it by not waiting at the columns that are then already due.
  if (SDL_WaitEventTimeout(&event, static_cast<int>((wait_us + 999) / 1000)) != 0) Handle(event);
}

void SdlWindow::ImageEnded(const ScreenState& screen) {
  // A note in the title stays until its time is up; the image's title
  // comes back then.
  if (image_title_.ImageEnded() && title_reset_ms_ == 0) ShowTitle({});
  Present(screen);
  ThrowIfServerGone();
}

void SdlWindow::PlayStateChanged(const PlayState& state) {
  // A note in the title (a screenshot saved) stays until its time is up.
  if (image_title_.PlayChanged(state) && title_reset_ms_ == 0) ShowTitle({});
}

void SdlWindow::RestoreTextMode(const ScreenState&) {
  CloseWindow();
}

void SdlWindow::Present(const ScreenState& screen) {
  screen_ = &screen;
  behind_ = false;
  last_present_ms_ = SDL_GetTicks64();
  if (window_ == nullptr || X11ConnectionLost()) return;
  if (title_reset_ms_ != 0 && last_present_ms_ >= title_reset_ms_) ShowTitle({});
  SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
  if (window_surface == nullptr || window_surface->w < 1 || window_surface->h < 1) return;
  SDL_Surface* surface = DrawingSurface(window_surface);
  if (surface == nullptr) return;
  const PictureRect place = fullscreen_ || options_.fit
                                ? FillPicture(window_surface->w, window_surface->h)
                                : FitPicture(window_surface->w, window_surface->h);
  // A new surface (a new size) holds nothing yet.
  if (window_surface != drawn_on_ || !(place == picture_.Place())) {
    picture_.Place(place);
    drawn_on_ = window_surface;
    redraw_ = true;
  }
  std::array<std::uint32_t, 16> colours{};
  const auto shown = ShownPalette(screen);
  for (std::size_t k = 0; k < colours.size(); ++k) colours[k] = Mapped(surface->format, shown[k]);
  // The border around the picture shows the border register's DAC entry.
  const std::uint32_t border = Mapped(surface->format, ToRgb8(screen.dac[screen.border]));
  if (border != shown_border_) redraw_ = true;
  const PictureArea area = redraw_ || colours != shown_colours_
                               ? kWholePicture
                               : ChangedArea(shown_.data(), screen.surface.data());
  if (area.Empty()) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (redraw_) SDL_FillRect(surface, nullptr, border);
  const PictureRect drawn =
      picture_.Draw(screen.surface.data(), colours, area,
                    static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  std::copy(screen.surface.begin(), screen.surface.end(), shown_.begin());
  shown_colours_ = colours;
  shown_border_ = border;
  SDL_Rect changed{drawn.x, drawn.y, drawn.width, drawn.height};
  if (redraw_) changed = SDL_Rect{0, 0, window_surface->w, window_surface->h};
  if (surface != window_surface) {
    SDL_Rect to = changed;
    SDL_BlitSurface(surface, &changed, window_surface, &to);
  }
  if (redraw_) {
    SDL_UpdateWindowSurface(window_);
  } else if (changed.w > 0 && changed.h > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
  redraw_ = false;
}

SDL_Surface* SdlWindow::DrawingSurface(SDL_Surface* window_surface) {
  const SDL_PixelFormat* format = window_surface->format;
  if (format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
      format->Bloss == 0) {
    return window_surface;
  }
  // A display of 16 bits, say: drawn as 8-bit channels, then converted by
  // SDL as they are copied over.
  if (staging_ != nullptr && staging_->w == window_surface->w && staging_->h == window_surface->h) {
    return staging_;
  }
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                            SDL_PIXELFORMAT_RGB888);
  redraw_ = true;
  return staging_;
}

void SdlWindow::TakeEvents() {
  PumpWhileDrawing(SDL_GetTicks64());
  ThrowIfServerGone();
}

void SdlWindow::WaitForEvents() {
  ThrowIfServerGone();
  SDL_Event event;
  std::uint32_t wait_ms = kWaitSliceMs;
  if (title_reset_ms_ != 0) {
    const std::uint64_t now = SDL_GetTicks64();
    wait_ms = now >= title_reset_ms_ ? 1 : static_cast<std::uint32_t>(title_reset_ms_ - now);
  }
  if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms)) != 0) Handle(event);
  ThrowIfServerGone();
  if (title_reset_ms_ != 0 && SDL_GetTicks64() >= title_reset_ms_) ShowTitle({});
}

bool SdlWindow::KeepAlive() {
  Pump();
  ThrowIfServerGone();
  return !closed_;
}

std::function<bool()> SdlWindow::WhileWaiting() {
  return [this] { return KeepAlive(); };
}

Result<void> SdlWindow::Close() {
  CloseWindow();
  if (failure_) return *failure_;
  return Success();
}

void SdlWindow::Pump() {
  if (X11ConnectionLost()) return;
  SDL_Event event;
  while (!keyboard_.Full() && SDL_PollEvent(&event) != 0) Handle(event);
  if (!keyboard_.Full()) return;
  // With the buffer full, the keys wait in SDL's queue until the program
  // has read some, so that a burst typed at once is not lost; everything
  // else (a close, an exposure) is still answered.
  SDL_PumpEvents();
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_KEYDOWN - 1) > 0) {
    Handle(event);
  }
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_TEXTINPUT + 1, SDL_LASTEVENT) > 0) {
    Handle(event);
  }
}

void SdlWindow::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      keyboard_.Type(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // What the server lost, or a surface of the new size, is drawn
        // whole again.
        redraw_ = true;
        if (screen_ != nullptr) Present(*screen_);
      }
      break;
    default:
      break;
  }
}

void SdlWindow::HandleKey(const SDL_KeyboardEvent& event) {
  switch (keyboard_.Press(StrokeFor(event))) {
    case PresenterAction::kToggleFullscreen:
      ToggleFullscreen();
      break;
    case PresenterAction::kSaveScreenshot:
      SaveScreenshot();
      break;
    default:
      // The player's keys went to the player; the rest are no one's.
      break;
  }
}

void SdlWindow::ToggleFullscreen() {
  SetFullscreen(!fullscreen_);
}

void SdlWindow::SetFullscreen(bool on) {
  if (window_ == nullptr || on == fullscreen_) return;
  fullscreen_ = on;
  if (on && !WindowManagerPresent(window_)) {
    // No one answers a request for fullscreen: the window takes the whole
    // screen itself, without a frame, and gives it back the same way.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
      covering_screen_ = true;
    }
  } else if (!on && covering_screen_) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    covering_screen_ = false;
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  if (screen_ != nullptr) Present(*screen_);
}

void SdlWindow::SaveScreenshot() {
  if (screen_ == nullptr) return;
  const auto path = ripple::SaveScreenshot(*screen_, options_.screenshot_folder);
  if (!path) {
    std::fprintf(stderr, "ripple: cannot save the screenshot: %s\n",
                 path.failure().message.c_str());
    ShowTitle("screenshot not saved");
    return;
  }
  ShowTitle("saved " + *path);
}

void SdlWindow::ShowTitle(const std::string& note) {
  if (window_ == nullptr) return;
  const std::string title =
      note.empty() ? image_title_.Text() : std::string(kTitle) + " \xE2\x80\x94 " + note;
  SDL_SetWindowTitle(window_, title.c_str());
  SetX11Title(window_, title);
  title_reset_ms_ = note.empty() ? 0 : SDL_GetTicks64() + kTitleNoteMs;
}

namespace {

Result<std::unique_ptr<Display>> OpenWindow(const DisplayRequest& request) {
  WindowOptions options;
  options.scale = request.scale;
  options.fit = request.fit;
  options.fullscreen = request.fullscreen;
  options.screenshot_folder = request.picture_folder;
  auto window = SdlWindow::Connect(std::move(options));
  if (!window) return window.failure();
  return std::unique_ptr<Display>(std::move(*window));
}

std::string SdlVersion() {
  SDL_version loaded{};
  SDL_GetVersion(&loaded);
  SDL_version built{};
  SDL_VERSION(&built);
  const auto text = [](const SDL_version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  };
  std::string version = "SDL " + text(loaded);
  if (text(loaded) != text(built)) version += " (built with " + text(built) + ")";
  return version;
}

}  // namespace

const DisplayKind kWindowDisplay = WithOpening(kWindowDescription, OpenWindow, SdlVersion);

}  // namespace ripple
