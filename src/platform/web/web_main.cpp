// The program's entry points for page.js: one run of the program on the
// page, and the fit of the picture into the room the page has for it.
#include <emscripten.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/machine.h"
#include "display/run_display.h"
#include "input/column_pace.h"
#include "input/key_script.h"
#include "platform/web/browser_page.h"
#include "platform/web/web_display.h"
#include "services/numeric.h"
#include "services/picture_fit.h"

namespace {

// The columns a second of ?pace=N: a whole number from 1 to the fastest
// pace, written without a sign or anything after it.
std::optional<int> ReadPace(std::string_view text) {
  int pace = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, pace);
  if (error != std::errc() || stop != end) return std::nullopt;
  if (pace < 1 || pace > ripple::kFastestPace) return std::nullopt;
  return pace;
}

}  // namespace

// Runs the program once, to its end: with the browser's keyboard, or with
// the key script when `script` is not null; at the pace of `pace` (columns
// a second, as text) when it is not null. The page may start it again once
// it has returned. Returns the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int ripple_run(const char* script, const char* pace) {
  using namespace ripple;
  InstallFloatingPointEnvironment();
  BrowserPage page;
  std::optional<std::string> keys;
  if (script != nullptr) {
    keys = script;
    if (const auto checked = CheckKeyScript(*keys); !checked) {
      page.ShowFailure(checked.failure().message);
      return kExitUsage;
    }
  }
  std::optional<int> columns_per_second;
  if (pace != nullptr) {
    columns_per_second = ReadPace(pace);
    if (!columns_per_second) {
      page.ShowFailure("?pace takes a whole number from 1 to " + std::to_string(kFastestPace) +
                       ", not \"" + std::string(pace) + "\"");
      return kExitUsage;
    }
  }
  WebDisplay display(page, std::move(keys));
  Presenter* presenter = &display.presenter();
  std::optional<PacedPresenter> paced;
  if (columns_per_second) {
    presenter = &paced.emplace(*presenter, display.keys(), *display.column_wait(),
                               ColumnPace(*columns_per_second));
  }
  auto machine = std::make_unique<Machine>(PlatformLinks{display.keys(), *presenter});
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
