/*
 * Turns a parsed command line into one run of the program and its exit status. LaunchRun checks
 * the recording targets and the key script first, then picks a display, and stacks the optional
 * recorder and pacer on that display's presenter before it hands everything to a Machine. Each
 * layer holds on to the one before it, so the order of the local variables matters: the later ones
 * are destroyed first. Launch acts on a stop signal only after LaunchRun has returned and the
 * display is gone.
 */
#include "platform/launch.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/script_keys.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "input/column_pace.h"
#include "platform/console_streams.h"
#include "platform/headless_display.h"
#include "platform/posix/sleeping_wait.h"
#include "platform/process_settings.h"
#include "platform/recording_presenter.h"
#include "platform/sdl_window.h"
#include "platform/terminal_display.h"
#include "platform/termination_signals.h"

namespace ripple {

namespace {

// The display the program runs on: its keyboard and what shows its screen.
struct OpenDisplay {
  // At most one of these three is set, and it owns the object that keys and presenter point to.
  // The objects live on the heap, so the raw pointers stay good when an OpenDisplay is moved.
  std::unique_ptr<HeadlessDisplay> headless;
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<TerminalDisplay> terminal;
  KeySource* keys = nullptr;
  Presenter* presenter = nullptr;
  ColumnWait* column_wait = nullptr;       // how a paced image waits on it
  std::unique_ptr<SleepingWait> sleeping;  // for the headless display
};

void Report(std::FILE* errors, const std::string& line) {
  std::fprintf(errors, "ripple: %s\n", line.c_str());
}

WindowOptions WindowOptionsFor(const CommandLine& options) {
  WindowOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  if (options.record_folder) window.screenshot_folder = *options.record_folder;
  // Screenshots go beside a recorded GIF.
  if (options.record_gif) {
    // Assigned after the record folder, so the GIF's folder wins when both are given: "out/a.gif"
    // yields "out", while a bare "a.gif" has no parent and leaves the earlier setting alone.
    const auto folder = std::filesystem::path(*options.record_gif).parent_path();
    if (!folder.empty()) window.screenshot_folder = folder.string();
  }
  return window;
}

// Takes the display by value and gives it back filled in; on failure the caller gets nothing and
// reports the reason itself.
std::optional<OpenDisplay> OpenTerminal(OpenDisplay display, std::string* why) {
  display.terminal = OpenTerminalDisplay(why);
  if (!display.terminal) return std::nullopt;
  display.keys = display.terminal.get();
  display.presenter = display.terminal.get();
  display.column_wait = display.terminal.get();
  return display;
}

// The display named on the command line, or for auto the best one that
// opens: a window when a graphical display answers, else the terminal the
// program runs in.
std::optional<OpenDisplay> ChooseDisplay(const CommandLine& options,
                                         std::optional<KeyScriptReader> script,
                                         bool input_redirected, std::FILE* errors, int* status) {
  OpenDisplay display;
  // A key script turns auto into headless, so no window or terminal is tried.
  const bool headless = options.display == DisplayChoice::kHeadless ||
                        (options.display == DisplayChoice::kAuto && script);
  if (headless) {
    if (!script && !input_redirected) {
      Report(errors,
             "the headless display has no keyboard: give keys with --keys=SCRIPT or redirect "
             "standard input");
      *status = kExitUsage;
      return std::nullopt;
    }
    // Without a script the keys come from redirected input, and an empty reader takes the script's
    // place.
    display.headless =
        std::make_unique<HeadlessDisplay>(script ? std::move(*script) : KeyScriptReader());
    display.keys = display.headless.get();
    display.presenter = display.headless.get();
    display.sleeping = std::make_unique<SleepingWait>();
    display.column_wait = display.sleeping.get();
    return display;
  }
  *status = kExitFailure;
  // From here a missing display is a failure of the environment and no longer a usage error; the
  // caller reads the status only when nothing is returned.
  std::string why_no_terminal;
  if (options.display == DisplayChoice::kTerminal) {
    auto terminal = OpenTerminal(std::move(display), &why_no_terminal);
    if (!terminal) Report(errors, "cannot use the terminal: " + why_no_terminal);
    return terminal;
  }
  std::string why;
  display.window = SdlWindow::Connect(WindowOptionsFor(options), &why);
  if (display.window) {
    display.keys = display.window.get();
    display.presenter = display.window.get();
    display.column_wait = display.window.get();
    return display;
  }
  if (options.display == DisplayChoice::kWindow) {
    Report(errors, "cannot open a window: " + why);
    return std::nullopt;
  }
  // Only auto gets this far. The window did not open, so the display moved along is still empty,
  // and both reasons are kept for the message below.
  if (auto terminal = OpenTerminal(std::move(display), &why_no_terminal)) return terminal;
  Report(errors, "no graphical display (" + why + ") and no terminal (" + why_no_terminal +
                     "); use --display=headless");
  return std::nullopt;
}

// Everything from the checks to the end of the run; the display is closed
// again when this returns.
RunOutcome LaunchRun(const CommandLine& options, std::FILE* errors) {
  // The targets are checked before a display opens, so a bad path ends the run with a usage error
  // and no window appears.
  if (options.record_folder) {
    if (const auto problem = CheckRecordFolder(*options.record_folder)) {
      Report(errors, *problem);
      return RunOutcome{kExitUsage, {}, 0};
    }
  }
  if (options.record_gif) {
    if (const auto problem = CheckRecordGif(*options.record_gif)) {
      Report(errors, *problem);
      return RunOutcome{kExitUsage, {}, 0};
    }
  }
  std::string script_problem;
  auto script = OpenScriptKeys(options, &script_problem);
  // The problem text decides, not the optional: no script and no problem is an ordinary run with
  // live keys.
  if (!script_problem.empty()) {
    Report(errors, script_problem);
    return RunOutcome{kExitUsage, {}, 0};
  }
  // Whether standard input and output are the console is noted once, at start.
  const bool input_redirected = !IsConsole(STDIN_FILENO);
  const bool output_redirected = !IsConsole(STDOUT_FILENO);
  int status = 0;
  std::optional<KeyScriptReader> reader;
  if (script) reader = std::move(script->reader);
  auto display = ChooseDisplay(options, std::move(reader), input_redirected, errors, &status);
  if (!display) return RunOutcome{status, {}, 0};

  DescriptorInput input(STDIN_FILENO);
  DescriptorOutput output(STDOUT_FILENO);
  // The callback keeps a reference to the window, which is sound because display is declared
  // before input and so outlives it.
  if (display->window)
    input.SetWhileWaiting([&window = *display->window] { return window.KeepAlive(); });
  std::optional<RecordingPresenter> recorder;
  Presenter* presenter = display->presenter;
  if (options.record_folder) presenter = &recorder.emplace(*presenter, *options.record_folder);
  if (options.record_gif) {
    presenter = &recorder.emplace(
        *presenter, std::make_unique<GifWriter>(*options.record_gif,
                                                options.frame_ms.value_or(kDefaultFrameMs)));
  }

  ProcessSettings settings;
  const TerminationSignals termination;
  SignalWatchingKeys keys(*display->keys);
  std::optional<PacedPresenter> paced;
  if (options.pace) {
    // Pacing goes outermost, around any recorder, and is given the signal-watching keys rather
    // than the display's own.
    presenter = &paced.emplace(*presenter, keys, *display->column_wait, ColumnPace(*options.pace));
  }
  // A null link means that stream is the console; only a redirected stream is passed on.
  auto machine =
      std::make_unique<Machine>(PlatformLinks{keys, *presenter, input_redirected ? &input : nullptr,
                                              output_redirected ? &output : nullptr, &settings});
  RunOutcome outcome = RunProgram(*machine);
  if (!outcome.report.empty()) std::fprintf(errors, "%s\n", outcome.report.c_str());
  // A display failure is reported after the run but leaves the outcome's exit status as it was.
  if (display->window && !display->window->failure().empty()) {
    Report(errors, display->window->failure());
  }
  if (display->terminal && !display->terminal->failure().empty()) {
    Report(errors, display->terminal->failure());
  }
  return outcome;
}

}  // namespace

int Launch(const CommandLine& options, std::FILE* errors) {
  const RunOutcome outcome = LaunchRun(options, errors);
  if (outcome.stop_signal != 0) {
    // Death by a signal skips the flushing a normal exit does, so every open output stream is
    // flushed first.
    std::fflush(nullptr);
    EndBySignal(outcome.stop_signal);
  }
  return outcome.exit_status;
}

}  // namespace ripple
