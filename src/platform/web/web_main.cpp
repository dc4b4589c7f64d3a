// The program's entry points for page.js: one run of the program on the
// page, and the fit of the picture into the room the page has for it.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "display/machine.h"
#include "display/run_display.h"
#include "platform/key_script.h"
#include "platform/picture_fit.h"
#include "platform/web/browser_page.h"
#include "platform/web/web_display.h"
#include "services/numeric.h"

namespace {

// The statuses a run ends with, as on the command line.
constexpr int kExitUsage = 2;

}  // namespace

// Runs the program once, to its end: with the browser's keyboard, or with
// the key script when `script` is not null. The page may start it again
// once it has returned. Returns the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int ripple_run(const char* script) {
  using namespace ripple;
  InstallFloatingPointEnvironment();
  BrowserPage page;
  std::optional<std::string> keys;
  if (script != nullptr) {
    keys = script;
    if (const auto problem = CheckKeyScript(*keys)) {
      page.ShowFailure(*problem);
      return kExitUsage;
    }
  }
  WebDisplay display(page, std::move(keys));
  auto machine = std::make_unique<Machine>(PlatformLinks{display, display});
  const RunOutcome outcome = RunProgram(*machine);
  if (!outcome.report.empty()) page.ShowFailure(outcome.report);
  return outcome.exit_status;
}

// The width in device pixels of the picture in a room of that many device
// pixels: a whole multiple of 640x480, or the largest picture of the same
// shape that fits when even 640x480 does not; the height is 3/4 of it.
extern "C" EMSCRIPTEN_KEEPALIVE int ripple_fit_width(int room_width, int room_height) {
  return ripple::FitPicture(room_width, room_height).width;
}
