#include "platform/windows/console_display.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "display/caption_text.h"
#include "platform/system/termination_signals.h"
#include "platform/terminal/terminal_kind.h"
#include "platform/terminal/terminal_title.h"
#include "services/screen.h"

namespace ripple {

namespace {

constexpr PictureMode kMode = PictureMode::kBlocksTrueColour;
// Taking the console over and giving it back, as a terminal is on POSIX:
// the title saved and put back (terminal_title.h), the alternate screen,
// the cursor hidden, the colours reset and the screen cleared.
constexpr std::string_view kEnterConsoleSequence = "\x1b[22;2t\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveConsoleSequence = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l\x1b[23;2t";
// The colours of the caption text: the glyphs' 15 on 0.
constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kGlyphBackgroundColour = 0;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void WriteAll(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!::WriteFile(output, bytes.data(), size, &put, nullptr) || put == 0) return;
    bytes.remove_prefix(put);
  }
}

// What a second request to end gives back before the process goes: the
// console's modes and the main screen, with calls that take no lock the
// run may hold.
HANDLE urgent_input = nullptr;
HANDLE urgent_output = nullptr;
DWORD urgent_input_mode = 0;
DWORD urgent_output_mode = 0;
void RestoreUrgently() {
  WriteAll(urgent_output, kLeaveConsoleSequence);
  ::SetConsoleMode(urgent_input, urgent_input_mode);
  ::SetConsoleMode(urgent_output, urgent_output_mode);
}

// The caption rows as console text under the picture (LayOutCaptionBox), in
// the glyphs' colours, and beside the box the colour the screen has at the
// bottom right of the caption band.
void AppendCaptions(const ScreenState& screen, const PictureLayout& layout,
                    const TerminalSize& size, const std::vector<std::u32string>& lines,
                    std::string& out) {
  const CaptionBox box = LayOutCaptionBox(layout, size, lines);
  const std::array<Rgb8, 16> shown = ShownPalette(screen);
  std::vector<BlockPicture::TextCell> cells(static_cast<std::size_t>(box.columns));
  for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
    for (int column = 0; column < box.columns; ++column) {
      cells[static_cast<std::size_t>(column)] = {
          box.CharacterAt(lines, row, column), shown[kTextColour],
          shown[column < box.box_columns ? kGlyphBackgroundColour : screen.surface.back() & 0x0F]};
    }
    BlockPicture::AppendText(layout.top + layout.rows + row, box.left, cells, out);
  }
}

}  // namespace

Result<std::unique_ptr<ConsoleDisplay>> ConsoleDisplay::Open(KeysFrom keys_from) {
  const HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE output =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  const auto close = [&] {
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
  };
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      !::GetConsoleMode(input, &input_mode) || !::GetConsoleMode(output, &output_mode)) {
    close();
    return Failure{"the program has no console window"};
  }
  // The mode is tried here, so that a console without it is refused before
  // the run and --display=auto goes on to the next display.
  if (!::SetConsoleMode(output, output_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    close();
    return Failure{"the console has no virtual-terminal mode (Windows 10 and later have it)"};
  }
  ::SetConsoleMode(output, output_mode);
  return std::unique_ptr<ConsoleDisplay>(new ConsoleDisplay(input, output, keys_from));
}

ConsoleDisplay::~ConsoleDisplay() {
  Restore();
  ::CloseHandle(static_cast<HANDLE>(input_));
  ::CloseHandle(static_cast<HANDLE>(output_));
}

bool ConsoleDisplay::OpenGraphicsMode() {
  if (taken_) return true;
  const HANDLE input = static_cast<HANDLE>(input_);
  const HANDLE output = static_cast<HANDLE>(output_);
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  if (!::GetConsoleMode(input, &input_mode) || !::GetConsoleMode(output, &output_mode)) {
    failure_ = Failure{"the console's modes cannot be read"};
    return false;
  }
  // Key events only: no line editing, no echo, Ctrl+C a key like any other,
  // and no selecting with the mouse, which would hold the picture still.
  if (!::SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                    DISABLE_NEWLINE_AUTO_RETURN) ||
      !::SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS)) {
    ::SetConsoleMode(output, output_mode);
    failure_ = Failure{"the console cannot be put in its virtual-terminal mode"};
    return false;
  }
  saved_input_mode_ = input_mode;
  saved_output_mode_ = output_mode;
  saved_output_code_page_ = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(CP_UTF8);
  urgent_input = input;
  urgent_output = output;
  urgent_input_mode = input_mode;
  urgent_output_mode = output_mode;
  SetUrgentRestore(RestoreUrgently);
  taken_ = true;
  last_layout_.reset();
  Write(kEnterConsoleSequence);
  return true;
}

void ConsoleDisplay::Restore() {
  if (!taken_) return;
  taken_ = false;
  SetUrgentRestore(nullptr);
  Write(kLeaveConsoleSequence);
  // Keys typed at a console whose keys the program did not read would
  // otherwise reach the shell as a command.
  if (keys_from_ == KeysFrom::kStandardInput)
    ::FlushConsoleInputBuffer(static_cast<HANDLE>(input_));
  ::SetConsoleMode(static_cast<HANDLE>(input_), saved_input_mode_);
  ::SetConsoleMode(static_cast<HANDLE>(output_), saved_output_mode_);
  if (saved_output_code_page_ != 0) ::SetConsoleOutputCP(saved_output_code_page_);
}

void ConsoleDisplay::RestoreTextMode(const ScreenState&) {
  Restore();
}

Result<void> ConsoleDisplay::Close() {
  Restore();
  if (failure_) return *failure_;
  return Success();
}

void ConsoleDisplay::Write(std::string_view bytes) {
  WriteAll(static_cast<HANDLE>(output_), bytes);
}

TerminalSize ConsoleDisplay::QuerySize() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(static_cast<HANDLE>(output_), &info)) return TerminalSize{};
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return TerminalSize{};
  return TerminalSize{columns, rows, 0, 0};
}

std::string ConsoleDisplay::Render(const ScreenState& screen, const TerminalSize& size) {
  const std::vector<std::u32string> lines = WrapCaptions(screen, size.columns);
  const PictureLayout layout = LayOutPicture(kMode, size, static_cast<int>(lines.size()));
  std::string out;
  if (!last_layout_ || *last_layout_ != layout) {
    blocks_.Forget();
    out += "\x1b[0m\x1b[2J";
    last_layout_ = layout;
  }
  if (layout.too_small) return out + MoveTo(0, 0) + TooSmallLine(size);
  blocks_.Render(screen, layout, out);
  if (layout.caption_text && !lines.empty()) AppendCaptions(screen, layout, size, lines, out);
  out += "\x1b[0m";
  return out;
}

void ConsoleDisplay::Show(const ScreenState& screen, std::string prefix) {
  last_screen_ = &screen;
  if (!taken_) return;
  const TerminalSize size = QuerySize();
  // A console that changed size may have moved or cleared what was there.
  if (resized_ || size != last_size_) last_layout_.reset();
  resized_ = false;
  last_size_ = size;
  Write(prefix + Render(screen, size));
  behind_ = false;
  last_shown_ms_ = NowMs();
}

void ConsoleDisplay::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  last_screen_ = &screen;
  if (!taken_) return;
  if (column == 0) image_started_ms_ = NowMs();
  behind_ = true;
  const std::int64_t next = std::max(last_shown_ms_, image_started_ms_) + FollowIntervalMs(kMode);
  if (resized_ || NowMs() >= next) Show(screen);
}

void ConsoleDisplay::ImageEnded(const ScreenState& screen) {
  std::string title;
  if (const auto changed = image_title_.ImageEnded()) title = TitleSequence(*changed);
  Show(screen, std::move(title));
}

void ConsoleDisplay::PlayStateChanged(const PlayState& state) {
  const auto changed = image_title_.PlayChanged(state);
  if (changed && last_screen_ != nullptr) Show(*last_screen_, TitleSequence(*changed));
}

void ConsoleDisplay::TakeEvents() {
  const HANDLE input = static_cast<HANDLE>(input_);
  INPUT_RECORD records[64];
  // Wine's console takes in what is typed at the terminal it runs in only
  // when its input is waited on, so without this wait of no time a key
  // typed while images are drawn one after another (playing) would reach
  // the program seconds late; on Windows the wait costs next to nothing.
  ::WaitForSingleObject(input, 0);
  for (;;) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input, &waiting)) {
      input_ended_ = true;
      return;
    }
    if (waiting == 0) return;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, records, std::size(records), &got) || got == 0) return;
    for (DWORD k = 0; k < got; ++k) {
      const INPUT_RECORD& record = records[k];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const ConsoleKeyEvent event{key.bKeyDown != 0, key.wVirtualKeyCode, key.wVirtualScanCode,
                                  static_cast<char16_t>(key.uChar.UnicodeChar),
                                  static_cast<std::uint32_t>(key.dwControlKeyState)};
      // Keys beyond the sixteen the buffer holds are lost, as on the PC.
      if (auto stroke = reader_.Read(event)) (void)keyboard_.Press(*stroke);
    }
  }
}

bool ConsoleDisplay::Wait(std::int64_t until_ms) {
  const HANDLE waits[2] = {static_cast<HANDLE>(input_),
                           static_cast<HANDLE>(TerminationSignals::WakeEvent())};
  const DWORD count = waits[1] != nullptr ? 2 : 1;
  DWORD timeout = INFINITE;
  if (until_ms >= 0) timeout = static_cast<DWORD>(std::max<std::int64_t>(0, until_ms - NowMs()));
  return ::WaitForMultipleObjects(count, waits, FALSE, timeout) == WAIT_OBJECT_0;
}

void ConsoleDisplay::WaitForEvents() {
  if (input_ended_) return;
  if (resized_ && last_screen_ != nullptr) Show(*last_screen_);
  Wait(-1);
  TakeEvents();
  if (resized_ && last_screen_ != nullptr) Show(*last_screen_);
}

void ConsoleDisplay::WaitUntil(const ScreenState& screen, std::int64_t deadline_us) {
  last_screen_ = &screen;
  if (input_ended_) return;
  const std::int64_t show_ms =
      std::max(last_shown_ms_, image_started_ms_) + FollowIntervalMs(kMode);
  if (taken_ && (resized_ || (behind_ && NowMs() >= show_ms))) Show(screen);
  std::int64_t until_ms = (deadline_us + 999) / 1000;
  if (taken_ && behind_) until_ms = std::min(until_ms, show_ms);
  Wait(until_ms);
}

std::function<bool()> ConsoleDisplay::WhileWaiting() {
  if (keys_from_ != KeysFrom::kStandardInput) return {};
  return [this] {
    // The program waits on standard input in the middle of an image: what
    // was drawn is shown in the meantime.
    if (last_screen_ != nullptr && (resized_ || behind_)) Show(*last_screen_);
    TakeEvents();
    bool escape = false;
    while (!keyboard_.Empty()) escape = keyboard_.ReadKey().character == 27 || escape;
    return !escape && !input_ended_;
  };
}

namespace {

Result<std::unique_ptr<Display>> OpenConsole(const DisplayRequest& request) {
  auto console =
      ConsoleDisplay::Open(request.input_redirected ? ConsoleDisplay::KeysFrom::kStandardInput
                                                    : ConsoleDisplay::KeysFrom::kConsole);
  if (!console) return console.failure();
  return std::unique_ptr<Display>(std::move(*console));
}

constexpr DisplayKind ConsoleDescription() {
  DisplayKind kind = kTerminalDescription;
  kind.help =
      "  --display=terminal  the picture and the keys in this console window, in\n"
      "                      coloured block symbols\n";
  kind.notes =
      "In the console, the captions are shown as text where the picture is too small\n"
      "for them; with standard output redirected the picture stays in the console\n"
      "window. Ctrl+C is a key like any other there and Ctrl+Break does nothing;\n"
      "closing the console window ends the program.\n";
  kind.cannot_open = "cannot use the console";
  kind.absent = "no console";
  kind.auto_help = "the console";
  return kind;
}

}  // namespace

const DisplayKind kTerminalDisplay = WithOpening(ConsoleDescription(), OpenConsole, nullptr);

}  // namespace ripple
