#include "platform/web/browser_page.h"

#include <emscripten.h>

#include <array>

#include "services/screen.h"

// clang-format off: the bodies are page.js calls, in JavaScript.
EM_JS(void, PageShowPicture, (const std::uint8_t* rgba, int bytes),
      { RipplePage.showPicture(HEAPU8.subarray(rgba, rgba + bytes)); });

EM_JS(void, PageShowBorder, (int red, int green, int blue),
      { RipplePage.showBorder(red, green, blue); });

EM_JS(void, PageShowStatus, (int state, double images_ended, const char* caption),
      { RipplePage.showStatus(state, images_ended, UTF8ToString(caption)); });

// The detail with its length: a NUL written into a script stays in it.
EM_JS(void, PageShowFailure, (int kind, const char* detail, int bytes), {
  RipplePage.showFailure(kind, new TextDecoder().decode(HEAPU8.slice(detail, detail + bytes)));
});

// The modifier bits of the oldest keydown with its code and key written
// out, or -1 when none is waiting.
EM_JS(int, PageTakeKeyEvent, (char* code, char* key, int size), {
  const event = RipplePage.takeKeyEvent();
  if (!event) return -1;
  stringToUTF8(event.code, code, size);
  stringToUTF8(event.key, key, size);
  return event.modifiers;
});

EM_JS(void, PageShowPlayState, (int playing, int rate),
      { RipplePage.showPlayState(Boolean(playing), rate); });

EM_ASYNC_JS(void, PageYieldUntilRefresh, (), { await RipplePage.nextRefresh(); });

EM_ASYNC_JS(void, PageYieldToBrowser, (), { await RipplePage.nextTurn(); });

EM_JS(int, PagePictureWanted, (), { return RipplePage.pictureWanted() ? 1 : 0; });

EM_ASYNC_JS(void, PageYieldUntilKeyEvent, (), { await RipplePage.nextKeyEvent(); });
// clang-format on

namespace ripple {

namespace {

// Key names are short ("ArrowUp", "Unidentified"); a longer one is cut
// and then names no key.
constexpr int kKeyTextBytes = 32;

// The modifier bits page.js sends with a keydown.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kCapsLock = 8;
constexpr int kNumLock = 16;

}  // namespace

double BrowserPage::NowMs() {
  return emscripten_get_now();
}

void BrowserPage::ShowPicture(const std::uint8_t* rgba) {
  PageShowPicture(rgba, kScreenWidth * kScreenHeight * 4);
}

void BrowserPage::ShowBorder(Rgb8 colour) {
  PageShowBorder(colour.red, colour.green, colour.blue);
}

void BrowserPage::ShowStatus(const PageStatus& status) {
  PageShowStatus(static_cast<int>(status.state), static_cast<double>(status.images_ended),
                 status.caption.c_str());
}

std::optional<BrowserKey> BrowserPage::TakeKeyEvent() {
  std::array<char, kKeyTextBytes> code{};
  std::array<char, kKeyTextBytes> key{};
  const int bits = PageTakeKeyEvent(code.data(), key.data(), kKeyTextBytes);
  if (bits < 0) return std::nullopt;
  BrowserKey event{code.data(), key.data(), {}};
  event.modifiers.shift = (bits & kShift) != 0;
  event.modifiers.ctrl = (bits & kCtrl) != 0;
  event.modifiers.alt = (bits & kAlt) != 0;
  event.modifiers.caps_lock = (bits & kCapsLock) != 0;
  event.modifiers.num_lock = (bits & kNumLock) != 0;
  return event;
}

void BrowserPage::ShowPlayState(const PlayState& state) {
  PageShowPlayState(state.playing ? 1 : 0, state.rate);
}

void BrowserPage::YieldUntilRefresh() {
  PageYieldUntilRefresh();
}

void BrowserPage::YieldToBrowser() {
  PageYieldToBrowser();
}

bool BrowserPage::PictureWanted() {
  return PagePictureWanted() != 0;
}

void BrowserPage::YieldUntilKeyEvent() {
  PageYieldUntilKeyEvent();
}

void BrowserPage::ShowFailure(PageFailure kind, const std::string& detail) {
  PageShowFailure(static_cast<int>(kind), detail.data(), static_cast<int>(detail.size()));
}

}  // namespace ripple
