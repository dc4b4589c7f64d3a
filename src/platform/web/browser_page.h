#pragma once

#include <string>

#include "platform/web/web_display.h"

namespace ripple {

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
  void YieldUntilKeyEvent() override;

  // A run that could not start or that failed: said beside the canvas.
  void ShowFailure(const std::string& message);
};

}  // namespace ripple
