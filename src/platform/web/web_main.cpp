// The program's entry points for page.js: one run of the program on the
// page, and the limit of its pace.
#include <emscripten.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/column_pace.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "input/key_script.h"
#include "input/keyboard_controller.h"
#include "input/player.h"
#include "platform/display_wiring.h"
#include "platform/web/browser_page.h"
#include "platform/web/web_display.h"
#include "services/numeric.h"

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
// the key script of `script_bytes` bytes at `script` when it is not null;
// at the pace of `pace` (columns a second, as text of `pace_bytes` bytes)
// when it is not null; from image `start` (A typed at the first `start`
// waits); playing at `play` images a second from the start (or from image
// `start`) when it is above 0. Without a script the user's keyboard gets a
// player, which Space and the page's play button start and stop; the page
// checks that a script comes with neither `start` nor `play`. The page
// passes every text with its length from its own allocation, so a text of
// any length, a NUL inside it included, reaches the checks as it was
// written. The page may start it again once it has returned. Returns the
// exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int ripple_run(const char* script, int script_bytes,
                                               const char* pace, int pace_bytes, int start,
                                               int play) {
  using namespace ripple;
  InstallFloatingPointEnvironment();
  BrowserPage page;
  std::optional<std::string> keys;
  if (script != nullptr) {
    keys.emplace(script, static_cast<std::size_t>(script_bytes));
    if (const auto checked = CheckKeyScript(*keys); !checked) {
      page.ShowFailure(PageFailure::kKeyScript, checked.failure().message);
      return kExitUsage;
    }
  }
  std::optional<int> columns_per_second;
  if (pace != nullptr) {
    const std::string_view written(pace, static_cast<std::size_t>(pace_bytes));
    columns_per_second = ReadPace(written);
    if (!columns_per_second) {
      page.ShowFailure(PageFailure::kPace, std::string(written));
      return kExitUsage;
    }
  }
  WebDisplay display(page, std::move(keys));
  display.TypeAAtWaits(start);
  DisplayWiring wiring(
      display.keyboard(), display.keys(), display.presenter(), *display.column_wait(),
      DisplayWiring::Settings{columns_per_second,
                              play > 0 ? std::optional<int>(play) : std::nullopt, true});
  if (Player* player = wiring.player(); player != nullptr && play > 0 && start > 0) {
    // Paused at that rate until image `start` is shown.
    player->PlayerKey(PresenterAction::kPlayOrPause);
    display.PlayAfterStart(player);
  }
  auto machine = std::make_unique<Machine>(PlatformLinks{wiring.keys(), wiring.presenter()});
  const RunOutcome outcome = RunProgram(*machine);
  if (!outcome.report.empty()) page.ShowFailure(PageFailure::kRun, outcome.report);
  return outcome.exit_status;
}

// The fastest pace ?pace=N takes, for the page's message.
extern "C" EMSCRIPTEN_KEEPALIVE int ripple_fastest_pace() {
  return ripple::kFastestPace;
}
