#include "display/run_display.h"

#include <exception>
#include <new>

#include "display/frame.h"
#include "display/machine.h"
#include "display/scene.h"
#include "services/key_string.h"
#include "services/keyboard.h"
#include "services/presenter.h"
#include "services/runtime_error.h"
#include "services/screen.h"
#include "services/system_settings.h"

namespace ripple {

namespace {

constexpr std::int16_t kEscape = 27;

void PollIntoLastKey(Machine& machine) {
  AssignString(machine.display.last_key,
               UpperCase(PollKey(machine.platform.keys, machine.platform.redirected_input)));
}

void RestoreAll(Machine& machine) {
  RestoreScreenMode(machine.screen, machine.platform.presenter);
  if (machine.platform.settings != nullptr) machine.platform.settings->Restore();
}

// After a run that did not end normally: the screen and the settings are
// put back, and a failure to do so is added to the report on a line of its
// own.
RunOutcome RestoreAndReport(Machine& machine, RunOutcome outcome) {
  try {
    RestoreAll(machine);
  } catch (const StopRequested& also) {
    if (also.failure) {
      if (!outcome.report.empty()) outcome.report += "\n";
      outcome.report += "ripple: " + also.failure->message;
      outcome.exit_status = kExitFailure;
    }
  }
  return outcome;
}

}  // namespace

void RunDisplay(Machine& machine) {
  DisplayState& d = machine.display;
  SetUpScene(machine);
  for (;;) {
    DrawFrame(machine);
    machine.platform.presenter.ImageEnded(machine.screen);
    for (;;) {
      // Drain every key that was waiting, then wait for a new one.
      do {
        PollIntoLastKey(machine);
      } while (StringLength(d.last_key) != 0);
      for (;;) {
        PollIntoLastKey(machine);
        if (StringLength(d.last_key) != 0) break;
        machine.platform.keys.WaitForKey();
      }
      if (StringsEqual(CharString(kEscape), d.last_key)) EndProgram(machine);
      if (StringsEqual(d.last_key, "A")) {
        d.frame_index = static_cast<std::int16_t>(d.frame_index + 1);
        if (d.frame_index > d.scene.frame_count) d.frame_index = 1;
        break;
      }
    }
  }
}

void EndProgram(Machine& machine) {
  RestoreAll(machine);
  throw ProgramEnded{};
}

RunOutcome RunProgram(Machine& machine) {
  try {
    try {
      RunDisplay(machine);
    } catch (const EndOfInput&) {
      EndProgram(machine);
    }
  } catch (const ProgramEnded&) {
    return RunOutcome{};
  } catch (const StopRequested& stop) {
    if (stop.failure) {
      // A platform failure (a recording that cannot be written, say): the
      // screen still comes back before the report.
      return RestoreAndReport(machine,
                              RunOutcome{kExitFailure, "ripple: " + stop.failure->message, 0});
    }
    return RestoreAndReport(machine, RunOutcome{0, {}, stop.signal_number});
  } catch (const RuntimeError& error) {
    return RestoreAndReport(machine, RunOutcome{kExitFailure, ErrorReport(error)});
  } catch (const std::bad_alloc&) {
    // The screen still comes back before the report, which says what ran
    // out rather than the library's name for it.
    return RestoreAndReport(
        machine, RunOutcome{kExitFailure, "ripple: out of memory while drawing the images"});
  } catch (const std::exception& failure) {
    // Only the standard library throws anything else: the screen still
    // comes back before the report.
    return RestoreAndReport(machine,
                            RunOutcome{kExitFailure, std::string("ripple: ") + failure.what()});
  }
}

}  // namespace ripple
