#pragma once

#include <string>

#include "platform/web/web_display.h"

namespace ripple {

// What a failure shown on the page is about; the page words each in its
// own language.
enum class PageFailure : int {
  kKeyScript = 0,  // ?keys= cannot be read: the message names the token
  kPace = 1,       // ?pace= is not a pace: the detail is the value written
  kRun = 2,        // the run itself failed: the program's report
};

// The page of index.html, through the functions of page.js: the canvas,
// the #status element, the page's queue of keydowns and the yields to the
// browser, which suspend the program's stack (ASYNCIFY) until the browser
// calls back.
class BrowserPage : public WebPage {
 public:
  double NowMs() override;
  void ShowPicture(const std::uint8_t* rgba) override;
  void ShowBorder(Rgb8 colour) override;
  void ShowStatus(const PageStatus& status) override;
  std::optional<BrowserKey> TakeKeyEvent() override;
  void YieldUntilRefresh() override;
  void YieldToBrowser() override;
  bool PictureWanted() override;
  void YieldUntilKeyEvent() override;
  void ShowPlayState(const PlayState& state) override;

  // A run that could not start or that failed, said on the page instead
  // of the picture's status.
  void ShowFailure(PageFailure kind, const std::string& detail);
};

}  // namespace ripple
