#include "platform/web/web_display.h"

#include <array>
#include <cmath>
#include <utility>

#include "display/caption_text.h"
#include "input/utf8.h"

namespace ripple {

namespace {

// The A key unshifted, as the page's « A » button types it.
constexpr KeyPair kKeyA{'a', 0x1E};

}  // namespace

std::string ImageCaption(const ScreenState& screen) {
  std::string line;
  std::size_t kept = 0;
  for (const char32_t c : RowCharacters(screen, kFirstCaptionRow)) {
    // Blanks before the first character are left out, as are those after
    // the last.
    if (c == 0 || c == U' ') {
      if (!line.empty()) line += ' ';
      continue;
    }
    line += EncodeUtf8(c);
    kept = line.size();
  }
  line.resize(kept);
  return line;
}

WebDisplay::WebDisplay(WebPage& page, std::optional<std::string> script, double slice_ms)
    : page_(page), slice_ms_(slice_ms), rgba_(std::size_t{kScreenWidth} * kScreenHeight * 4) {
  if (script) script_.emplace(std::move(*script), this);
  resumed_ms_ = page_.NowMs();
}

void WebDisplay::TakeEvents() {
  // The clock is a call out to the page, which costs more than a column:
  // it is read at every eighth look at the keyboard, so a slice runs over
  // by at most seven columns.
  if (++looks_ % kLooksPerClockRead == 0) YieldIfDue();
  TakeBrowserKeys();
}

void WebDisplay::WaitForEvents() {
  if (starting_as_ > 0) {
    --starting_as_;
    keyboard_.TypePair(kKeyA);
    return;
  }
  if (play_after_start_ != nullptr) {
    std::exchange(play_after_start_, nullptr)->PlayerKey(PresenterAction::kPlayOrPause);
    return;
  }
  Present();
  page_.YieldUntilKeyEvent();
  resumed_ms_ = page_.NowMs();
}

void WebDisplay::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  screen_ = &screen;
  // The captions are printed before the first column: this is the first
  // moment the new image is on the screen.
  if (!image_begun_) {
    image_begun_ = true;
    Show(RunState::kDrawing);
  }
  if (script_) script_->ColumnDrawn(column);
}

void WebDisplay::ImageEnded(const ScreenState& screen) {
  screen_ = &screen;
  image_begun_ = false;
  ++status_.images_ended;
  Show(RunState::kWaiting);
}

void WebDisplay::RestoreTextMode(const ScreenState& screen) {
  // The page keeps the last picture; only the state says the program ended.
  screen_ = &screen;
  Present();
  Show(RunState::kEnded);
}

std::int64_t WebDisplay::NowUs() {
  return std::llround(page_.NowMs() * 1000.0);
}

void WebDisplay::WaitUntil(const ScreenState& screen, std::int64_t) {
  // The browser shows the column just drawn and delivers the keys typed
  // meanwhile only once it has the thread: the wait is one display
  // refresh, and the pace looks at its clock again after it.
  screen_ = &screen;
  YieldUntilRefresh();
}

void WebDisplay::TakeBrowserKeys() {
  // The PC's buffer holds sixteen keys; further keys typed while the
  // program was busy are lost, as they would be on the machine.
  while (auto event = page_.TakeKeyEvent()) {
    if (script_) continue;
    (void)keyboard_.Press(StrokeForBrowserKey(*event));
  }
}

void WebDisplay::YieldIfDue() {
  // The first picture is painted only once its image has ended: a yield
  // before then would show nothing and only put it off.
  if (status_.images_ended == 0) return;
  if (page_.NowMs() - resumed_ms_ < slice_ms_) return;
  YieldToBrowser();
}

void WebDisplay::YieldToBrowser() {
  // Converting and painting a picture costs more than the yield itself:
  // one a display refresh is all the browser shows.
  if (page_.PictureWanted()) Present();
  page_.YieldToBrowser();
  resumed_ms_ = page_.NowMs();
}

void WebDisplay::YieldUntilRefresh() {
  Present();
  page_.YieldUntilRefresh();
  resumed_ms_ = page_.NowMs();
}

void WebDisplay::Present() {
  if (screen_ == nullptr) return;
  const ScreenState& screen = *screen_;
  const std::array<Rgb8, 16> palette = ShownPalette(screen);
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t index : screen.surface) {
    const Rgb8 colour = palette[index & 0x0F];
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
    out[3] = 0xFF;
    out += 4;
  }
  page_.ShowPicture(rgba_.data());
  // The border around the picture shows the border register's DAC entry.
  const Rgb8 border = ToRgb8(screen.dac[screen.border]);
  if (border_shown_ != border) {
    page_.ShowBorder(border);
    border_shown_ = border;
  }
}

void WebDisplay::Show(RunState state) {
  status_.state = state;
  if (screen_ != nullptr) status_.caption = ImageCaption(*screen_);
  page_.ShowStatus(status_);
}

}  // namespace ripple
