#include "app/launch.h"

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/displays.h"
#include "app/notices.h"
#include "app/script_keys.h"
#include "app/version_text.h"
#include "display/column_pace.h"
#include "display/machine.h"
#include "display/run_display.h"
#include "input/key_script.h"
#include "input/player.h"
#include "platform/display.h"
#include "platform/display_wiring.h"
#include "platform/headless/headless_display.h"
#include "platform/pictures/gif_writer.h"
#include "platform/pictures/png_folder.h"
#include "platform/pictures/record_place.h"
#include "platform/pictures/recording_presenter.h"
#include "platform/system/console_streams.h"
#include "platform/system/process_settings.h"
#include "platform/system/quiet_thread.h"
#include "platform/system/sleeping_wait.h"
#include "platform/system/termination_signals.h"
#include "platform/system/usable_processors.h"
#include "platform/utf8_path.h"
#include "platform/worker_thread_setting.h"
#include "services/numeric.h"
#include "services/printable_text.h"

namespace ripple {

namespace {

void Report(std::FILE* errors, const std::string& line) {
  // Messages quote files, key scripts and the environment: nothing of
  // theirs may reach the terminal as a control sequence or end the line.
  const std::string printable = PrintableText(line);
  std::fprintf(errors, "ripple: %s\n", printable.c_str());
}

DisplayRequest RequestFor(const CommandLine& options, KeyScriptReader* script) {
  DisplayRequest request;
  request.scale = options.scale;
  request.fit = options.scale_fit;
  request.fullscreen = options.fullscreen;
  if (options.record_folder) request.picture_folder = *options.record_folder;
  // Screenshots go beside a recorded GIF.
  if (options.record_gif) {
    const auto folder = PathFromUtf8(*options.record_gif).parent_path();
    if (!folder.empty()) request.picture_folder = Utf8FromPath(folder);
  }
  request.key_script = script;
  return request;
}

// A display that opened, and which one of the table it is.
struct OpenedDisplay {
  std::unique_ptr<Display> display;
  const DisplayKind* kind = nullptr;
};

// For --display=auto, the first display of the table that opens; the
// report names what each of them lacked.
Result<OpenedDisplay> OpenFirstAutomatic(const DisplayRequest& request) {
  std::string lacking;
  for (const DisplayKind* kind : BuiltDisplays()) {
    if (!kind->automatic) continue;
    auto display = kind->open(request);
    if (display) return OpenedDisplay{std::move(*display), kind};
    if (!lacking.empty()) lacking += " and ";
    lacking += std::string(kind->absent) + " (" + display.failure().message + ")";
  }
  if (lacking.empty()) lacking = "no display opens by itself";
  return Failure{lacking + "; use --display=" + std::string(TypedKeysDisplay().name)};
}

// Standard input that is a terminal or a device such as /dev/null counts
// as the console, which a display without a keyboard cannot read keys from.
std::string NoKeyboardReport(const DisplayKind& kind) {
  return "the " + std::string(kind.name) +
         " display has no keyboard, and standard input is the console (a terminal or a "
         "device such as /dev/null): redirect it from a file or a pipe, or give --keys=SCRIPT";
}

// The display the command line names; for auto with --keys the display
// they type into, and null for auto without, which takes the best that
// opens.
const DisplayKind* ChosenKind(const CommandLine& options, const KeyScriptReader* script) {
  if (options.display != kAutoDisplay) return FindDisplay(options.display);
  return script != nullptr ? &TypedKeysDisplay() : nullptr;
}

// Opens the display chosen, or for auto the first of the table that opens
// (a window when a graphical display answers, else the terminal the
// program runs in).
Result<OpenedDisplay> OpenChosenDisplay(const DisplayKind* kind, const DisplayRequest& request) {
  // The user's character set, so that the window's title (an em dash, a
  // middle dot) reaches the window manager as the characters they are.
  // Only LC_CTYPE: numbers are written the same in every locale. The
  // headless display reads nothing of it, and a headless run is spared
  // opening and reading the locale's files.
  if (kind != &kHeadlessDisplay) std::setlocale(LC_CTYPE, "");
  if (kind == nullptr) return OpenFirstAutomatic(request);
  auto display = kind->open(request);
  if (!display) {
    return Failure{std::string(kind->cannot_open) + ": " + display.failure().message,
                   display.failure().cause};
  }
  return OpenedDisplay{std::move(*display), kind};
}

// Everything from the checks to the end of the run; the display is closed
// again when this returns.
// `doing` names the step under way, for the report of memory running out.
RunOutcome LaunchRun(const CommandLine& options, std::FILE* errors, const char*& doing) {
  doing = "preparing the recording";
  // Held to the end of the run, past the recorder that writes into it.
  std::unique_ptr<RecordPlace> place;
  if (options.record_folder) {
    if (const auto folder = CheckRecordFolder(*options.record_folder); !folder) {
      Report(errors, folder.failure().message);
      return RunOutcome{kExitUsage, {}, 0};
    }
    auto taken = RecordPlace::ForFolder(*options.record_folder);
    if (!taken) {
      Report(errors, taken.failure().message);
      return RunOutcome{kExitUsage, {}, 0};
    }
    place = std::move(*taken);
  }
  if (options.record_gif) {
    if (const auto gif = CheckRecordGif(*options.record_gif); !gif) {
      Report(errors, gif.failure().message);
      return RunOutcome{kExitUsage, {}, 0};
    }
    auto taken = RecordPlace::ForGif(*options.record_gif);
    if (!taken) {
      Report(errors, taken.failure().message);
      return RunOutcome{kExitUsage, {}, 0};
    }
    place = std::move(*taken);
  }
  doing = "reading the key script";
  auto script = OpenScriptKeys(options);
  if (!script) {
    Report(errors, script.failure().message);
    return RunOutcome{kExitUsage, {}, 0};
  }
  KeyScriptReader* reader = *script ? &(*script)->reader : nullptr;
  // Whether standard input and output are the console is noted once, at
  // start. With a key script the script is the whole keyboard: standard
  // input is left alone, for whoever reads it after this program.
  const bool input_redirected = reader == nullptr && !IsConsole(STDIN_FILENO);
  const bool output_redirected = !IsConsole(STDOUT_FILENO);
  const DisplayKind* kind = ChosenKind(options, reader);
  if (kind != nullptr && kind->typed_keys && reader == nullptr && !input_redirected) {
    Report(errors, NoKeyboardReport(*kind));
    return RunOutcome{kExitUsage, {}, 0};
  }
  // Keys from standard input say, as a script does, when each key comes.
  if (options.play && input_redirected) {
    Report(errors, "--play plays on the keyboard of the display; standard input is redirected");
    return RunOutcome{kExitUsage, {}, 0};
  }
  DisplayRequest request = RequestFor(options, reader);
  request.input_redirected = input_redirected;
  doing = "opening the display";
  auto chosen = OpenChosenDisplay(kind, request);
  if (!chosen) {
    Report(errors, chosen.failure().message);
    return RunOutcome{kExitFailure, {}, 0};
  }
  const OpenedDisplay& opened = *chosen;
  Display& display = *opened.display;
  for (const std::string& notice :
       StartNotices(RunSetting{opened.kind->name, !opened.kind->typed_keys, input_redirected,
                               output_redirected, kNullDeviceName, kConsoleName})) {
    std::fprintf(errors, "%s\n", notice.c_str());
  }

  DescriptorInput input(STDIN_FILENO);
  DescriptorOutput output(STDOUT_FILENO);
  if (auto while_waiting = display.WhileWaiting()) input.SetWhileWaiting(std::move(while_waiting));
  std::optional<RecordingPresenter> recorder;
  Presenter* presenter = &display.presenter();
  if (options.record_folder) {
    presenter = &recorder.emplace(
        *presenter, std::make_unique<PngFolder>(*options.record_folder, DefaultPictureWorkers(),
                                                place->folder_fd()));
  }
  if (options.record_gif) {
    presenter = &recorder.emplace(
        *presenter,
        std::make_unique<GifWriter>(*options.record_gif, options.frame_ms.value_or(kDefaultFrameMs),
                                    place->folder_fd()));
  }

  ProcessSettings settings(kInterruptNotice);
  const TerminationSignals termination;
  SignalWatchingKeys watched_keys(display.keys());
  SleepingWait sleeping;
  ColumnWait& wait = display.column_wait() != nullptr ? *display.column_wait() : sleeping;
  DisplayWiring wiring(display.keyboard(), watched_keys, *presenter, wait,
                       DisplayWiring::Settings{options.pace, options.play, !input_redirected});
  auto machine = std::make_unique<Machine>(
      PlatformLinks{wiring.keys(), wiring.presenter(), input_redirected ? &input : nullptr,
                    output_redirected ? &output : nullptr, &settings, StartQuietThread,
                    UsableProcessors(), WorkerThreadSetting()});
  doing = "running";
  RunOutcome outcome = RunProgram(*machine);
  if (!outcome.report.empty()) {
    std::fprintf(errors, "%s\n", PrintableText(outcome.report).c_str());
  }
  if (const auto closed = display.Close(); !closed) {
    Report(errors, closed.failure().message);
    if (outcome.exit_status == 0) outcome.exit_status = kExitFailure;
  }
  // Output that was lost is a failure even when the run itself ended well,
  // and is said once the screen and the terminal are back.
  if (const int cause = output.failure_cause(); cause != 0) {
    Report(errors, StandardOutputFailure(cause).message);
    if (outcome.exit_status == 0) outcome.exit_status = kExitFailure;
  }
  return outcome;
}

}  // namespace

int Launch(const CommandLine& options, std::FILE* errors) {
  const char* doing = "starting";
  RunOutcome outcome;
  try {
    outcome = LaunchRun(options, errors, doing);
  } catch (const std::bad_alloc&) {
    // What was opened has been given back on the way here.
    std::fprintf(errors, "ripple: out of memory while %s\n", doing);
    return kExitFailure;
  }
  if (outcome.stop_signal != 0) {
    // Ended from outside: the process ends by the same signal, so that the
    // parent sees what it asked for; by 128 + N, as a shell reports it,
    // where that signal does not end a process by default.
    std::fflush(nullptr);
    EndBySignal(outcome.stop_signal, 128 + outcome.stop_signal);
  }
  return outcome.exit_status;
}

int RunCommandLine(std::span<const std::string_view> arguments, std::string_view version) {
  const Result<CommandLine> parsed = ParseCommandLine(arguments);
  if (!parsed) {
    // One line saying what is wrong, and where to read how it is right.
    std::fprintf(stderr, "ripple: %s\n%.*s\n", PrintableText(parsed.failure().message).c_str(),
                 static_cast<int>(kTryHelp.size()), kTryHelp.data());
    return kExitUsage;
  }
  switch (parsed->action) {
    case CommandAction::kHelp:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case CommandAction::kVersion:
      std::fputs(VersionText(version).c_str(), stdout);
      return 0;
    case CommandAction::kRun:
      break;
  }
  return Launch(*parsed, stderr);
}

}  // namespace ripple
