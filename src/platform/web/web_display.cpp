#include "platform/web/web_display.h"

#include <array>
#include <utility>

#include "services/code_page_437.h"

namespace ripple {

namespace {

// The first of the three caption lines at the foot of the screen holds the
// image's number; the text starts in column 2.
constexpr int kCaptionRow = 28;
constexpr int kCaptionColumn = 2;

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The code page's characters all lie in the Basic Multilingual Plane.
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ImageCaption(const ScreenState& screen) {
  std::string caption;
  std::size_t blanks = 0;  // held back until something follows them
  const std::size_t row_start = static_cast<std::size_t>(kCaptionRow - 1) * kTextColumns;
  for (int column = kCaptionColumn; column <= kTextColumns; ++column) {
    const std::uint8_t code = screen.cell_text[row_start + static_cast<std::size_t>(column - 1)];
    const char32_t c = Cp437ToUnicode(code);
    if (c == U' ') {
      ++blanks;
      continue;
    }
    if (!caption.empty()) caption.append(blanks, ' ');
    blanks = 0;
    AppendUtf8(caption, c);
  }
  return caption;
}

WebDisplay::WebDisplay(WebPage& page, std::optional<std::string> script, double slice_ms)
    : page_(page), slice_ms_(slice_ms), rgba_(std::size_t{kScreenWidth} * kScreenHeight * 4) {
  if (script) script_.emplace(std::move(*script));
  resumed_ms_ = page_.NowMs();
}

bool WebDisplay::KeyAvailable() {
  YieldIfDue();
  TakeBrowserKeys();
  return script_ ? script_->KeyAvailable() : !buffer_.Empty();
}

KeyPair WebDisplay::ReadKey() {
  return script_ ? script_->ReadKey() : buffer_.Pop();
}

bool WebDisplay::InputEnded() {
  return script_ && script_->InputEnded();
}

void WebDisplay::WaitForKey() {
  if (script_) {
    script_->WaitForKey();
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
  if (script_) script_->ColumnDrawn(screen, column);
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

void WebDisplay::TakeBrowserKeys() {
  // The PC's buffer holds sixteen keys; further keys typed while the
  // program was busy are lost, as they would be on the machine.
  while (auto event = page_.TakeKeyEvent()) {
    if (script_) continue;
    if (const auto key = TranslateBrowserKey(*event)) buffer_.Push(*key);
  }
}

void WebDisplay::YieldIfDue() {
  if (page_.NowMs() - resumed_ms_ < slice_ms_) return;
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
