#include "platform/terminal/terminal_display.h"

#include <chafa.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/posix/poll_until.h"
#include "platform/system/termination_signals.h"
#include "platform/terminal/picture_writer.h"
#include "platform/terminal/terminal_kind.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_title.h"
#include "platform/terminal/terminal_trace.h"

extern char** environ;

namespace ripple {

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Readable(int fd) {
  pollfd input{fd, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

std::vector<std::string> Environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int input_fd, int output_fd, int owned_fd,
                                 std::unique_ptr<TerminalPicture> picture, KeysFrom keys_from,
                                 std::unique_ptr<TerminalTrace> trace)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      owned_fd_(owned_fd),
      keys_from_(keys_from),
      picture_(std::move(picture)),
      trace_(std::move(trace)) {}

TerminalDisplay::~TerminalDisplay() {
  Restore();
  if (owned_fd_ >= 0) close(owned_fd_);
}

bool TerminalDisplay::OpenGraphicsMode() {
  if (session_) return true;
  auto session = TerminalSession::Begin(
      input_fd_, output_fd_,
      keys_from_ == KeysFrom::kStandardInput ? TerminalSession::UnreadInput::kDiscard
                                             : TerminalSession::UnreadInput::kLeave,
      picture_->SetsConsolePalette() ? TerminalSession::Palette::kReset
                                     : TerminalSession::Palette::kLeave);
  picture_->Invalidate();
  if (!session) {
    failure_ = session.failure();
    return false;
  }
  session_ = std::move(*session);
  // The picture is the writer's alone from here on, until Restore ends it.
  writer_ = std::make_unique<PictureWriter>(
      output_fd_,
      [this](const PictureJob& job, const PictureWriter::Part& part) {
        if (job.afresh) picture_->Invalidate();
        return picture_->Render(job.screen, job.size, part);
      },
      [this](const PictureJob& job, std::size_t bytes) {
        if (trace_) trace_->PictureShown(job.image, job.column, job.final, bytes);
      },
      [] { return TerminalSession::Suspended(); });
  return true;
}

void TerminalDisplay::Restore() {
  // The writer stops first, so that nothing of a picture follows the
  // bytes that give the screen back.
  writer_.reset();
  if (session_) session_->Restore();
  session_.reset();
}

void TerminalDisplay::WaitUntilShown() {
  if (writer_) writer_->WaitUntilIdle();
}

void TerminalDisplay::RestoreTextMode(const ScreenState&) {
  Restore();
}

Result<void> TerminalDisplay::Close() {
  Restore();
  if (failure_) return *failure_;
  return Success();
}

TerminalSize TerminalDisplay::QuerySize() const {
  for (int fd : {output_fd_, input_fd_}) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      return TerminalSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
    }
  }
  return TerminalSize{};
}

void TerminalDisplay::Show(const ScreenState& screen, Ending ending, std::string prefix,
                           bool afresh) {
  last_screen_ = &screen;
  if (!session_ || !writer_) return;
  behind_ = false;
  const TerminalSize size = QuerySize();
  const int image = std::max(0, images_begun_ - 1);
  writer_->Post(
      [&](PictureJob& job) {
        job.screen = screen;
        job.size = size;
        job.image = image;
        job.column = last_column_;
        job.final = ending == Ending::kImageEnded;
      },
      afresh, std::move(prefix));
  last_shown_ms_ = NowMs();
}

void TerminalDisplay::ShowAgainIfResized() {
  if (!session_ || !session_->ResizePending() || !session_->TakeResize()) return;
  ShowAfresh();
}

void TerminalDisplay::ShowAfresh() {
  // The terminal may have reflowed or cleared what was there.
  if (last_screen_ != nullptr) Show(*last_screen_, Ending::kFollowing, {}, true);
}

// The picture follows an image from its start: counted from the last show,
// the first column of an image that comes after a wait for a key would be
// shown on its own, an extra render of an almost blank field.
std::int64_t TerminalDisplay::NextFollowMs() const {
  return std::max(last_shown_ms_, image_started_ms_) + FollowIntervalMs(picture_->mode());
}

void TerminalDisplay::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  last_screen_ = &screen;
  if (!session_) return;
  if (column == 0) {
    image_ended_ = false;
    image_started_ms_ = NowMs();
    if (trace_) trace_->ImageStarted(images_begun_);
    ++images_begun_;
  }
  last_column_ = column;
  ShowAgainIfResized();
  behind_ = true;
  if (NowMs() >= NextFollowMs()) Show(screen);
}

void TerminalDisplay::WaitUntil(const ScreenState& screen, std::int64_t deadline_us) {
  last_screen_ = &screen;
  if (input_ended_) return;
  const int stop_fd = TerminationSignals::WakeFd();
  if (!session_) {
    PollUntil(&stop_fd, 1, deadline_us, nullptr);
    return;
  }
  ShowAgainIfResized();
  const std::int64_t show_ms = NextFollowMs();
  if (behind_ && NowMs() >= show_ms) Show(screen);
  std::int64_t until_us = deadline_us;
  if (behind_) until_us = std::min(until_us, show_ms * 1000);
  if (const auto lone_escape_ms = decoder_.DeadlineMs()) {
    until_us = std::min(until_us, *lone_escape_ms * 1000);
  }
  const int fds[3] = {input_fd_, session_->wake_fd(), stop_fd};
  bool readable[3] = {};
  PollUntil(fds, 3, until_us, readable);
  if (readable[1] && session_->TakeResize()) ShowAfresh();
}

void TerminalDisplay::PlayStateChanged(const PlayState& state) {
  const auto changed = image_title_.PlayChanged(state);
  if (!changed || last_screen_ == nullptr) return;
  Show(*last_screen_, image_ended_ ? Ending::kImageEnded : Ending::kFollowing,
       TitleSequence(*changed));
}

void TerminalDisplay::ImageEnded(const ScreenState& screen) {
  image_ended_ = true;
  std::string title;
  if (const auto changed = image_title_.ImageEnded()) title = TitleSequence(*changed);
  Show(screen, Ending::kImageEnded, std::move(title));
}

void TerminalDisplay::ReadWaitingBytes() {
  bool read_any = false;
  char bytes[256];
  while (!input_ended_ && Readable(input_fd_)) {
    const ssize_t count = read(input_fd_, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A terminal that hangs up reads as the end of the input.
    if (count <= 0) {
      input_ended_ = true;
      break;
    }
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), NowMs());
    read_any = true;
  }
  if (!read_any) decoder_.Expire(NowMs());
  // Keys beyond the sixteen the buffer holds are lost, as on the PC.
  while (auto key = decoder_.NextKey()) {
    NoteKeyThatDoesNotEnd(*key);
    (void)keyboard_.Press(*key);
  }
  if (esc_hint_due_ && last_screen_ != nullptr && writer_) {
    esc_hint_due_ = false;
    Show(*last_screen_, Ending::kFollowing, TitleSequence(kEscHint));
  }
}

void TerminalDisplay::NoteKeyThatDoesNotEnd(const KeyStroke& stroke) {
  if (esc_hint_given_) return;
  for (const KeyPair& pair : PairsTypedBy(stroke)) {
    const std::uint8_t c = pair.character;
    if (c == 3 || c == 4 || c == 'q' || c == 'Q') {
      esc_hint_given_ = true;
      esc_hint_due_ = true;
    }
  }
}

void TerminalDisplay::WaitForEvents() {
  if (input_ended_) return;
  ShowAgainIfResized();
  // Until a key comes, the terminal changes size, a lone Esc is due, or
  // the program is asked to end (the caller looks at that next).
  int timeout_ms = -1;
  if (const auto deadline = decoder_.DeadlineMs()) {
    timeout_ms = static_cast<int>(std::max<std::int64_t>(0, *deadline - NowMs()));
  }
  pollfd waits[3] = {{input_fd_, POLLIN, 0},
                     {session_ ? session_->wake_fd() : -1, POLLIN, 0},
                     {TerminationSignals::WakeFd(), POLLIN, 0}};
  poll(waits, 3, timeout_ms);
  // The pipe is drained whenever it woke the wait, even if the flag was
  // taken already, so that the next wait blocks again.
  if ((waits[1].revents & POLLIN) != 0 && session_ && session_->TakeResize()) ShowAfresh();
}

std::function<bool()> TerminalDisplay::WhileWaiting() {
  if (keys_from_ != KeysFrom::kStandardInput) return {};
  return [this] {
    ShowAgainIfResized();
    // The program waits on standard input in the middle of an image (its
    // first poll reads a byte): what was drawn is shown in the meantime.
    if (behind_ && last_screen_ != nullptr && NowMs() >= NextFollowMs()) Show(*last_screen_);
    ReadWaitingBytes();
    bool escape = false;
    while (!keyboard_.Empty()) escape = keyboard_.ReadKey().character == 27 || escape;
    return !escape && !input_ended_;
  };
}

Result<std::unique_ptr<TerminalDisplay>> OpenTerminalDisplay(TerminalDisplay::KeysFrom keys_from) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") {
    return Failure{"the terminal cannot place the cursor (TERM is unset or dumb)"};
  }
  int tty = -1;
  auto controlling_terminal = [&tty] {
    if (tty < 0) tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return tty;
  };
  const int output_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : controlling_terminal();
  const int input_fd = isatty(STDIN_FILENO) ? STDIN_FILENO : controlling_terminal();
  termios mode{};
  if (output_fd < 0 || input_fd < 0 || tcgetattr(input_fd, &mode) != 0) {
    const int cause = errno;
    if (tty >= 0) close(tty);
    return Failure{std::string(output_fd < 0 ? "standard output" : "standard input") +
                       " is not a terminal and /dev/tty cannot be opened",
                   cause};
  }
  if (auto foreground = TerminalSession::WaitForForeground(input_fd); !foreground) {
    if (tty >= 0) close(tty);
    return foreground.failure();
  }
  const std::vector<std::string> environment = Environment();
  const PictureMode mode_of_picture = ChoosePictureMode(DetectTerminalAbilities(environment));
  return std::make_unique<TerminalDisplay>(
      input_fd, output_fd, tty, std::make_unique<TerminalPicture>(environment, mode_of_picture),
      keys_from, TerminalTrace::FromEnvironment());
}

namespace {

Result<std::unique_ptr<Display>> OpenTerminal(const DisplayRequest& request) {
  auto terminal =
      OpenTerminalDisplay(request.input_redirected ? TerminalDisplay::KeysFrom::kStandardInput
                                                   : TerminalDisplay::KeysFrom::kTerminal);
  if (!terminal) return terminal.failure();
  return std::unique_ptr<Display>(std::move(*terminal));
}

// This libchafa has no call that gives its version at run time, so the
// version is the one of the headers it was built with.
std::string ChafaVersion() {
  return "libchafa " + std::to_string(CHAFA_MAJOR_VERSION) + "." +
         std::to_string(CHAFA_MINOR_VERSION) + "." + std::to_string(CHAFA_MICRO_VERSION) +
         " (as built; it does not tell its version at run time)";
}

}  // namespace

const DisplayKind kTerminalDisplay = WithOpening(kTerminalDescription, OpenTerminal, ChafaVersion);

}  // namespace ripple
