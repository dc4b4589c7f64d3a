#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/column_pace.h"
#include "platform/display.h"
#include "platform/image_title.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_layout.h"
#include "platform/terminal/terminal_trace.h"
#include "services/keyboard.h"
#include "services/presenter.h"

namespace ripple {

class PictureWriter;
class TerminalPicture;
class TerminalSession;

// The picture and the keyboard in a text terminal. The terminal is taken
// over when the program selects the graphics mode and given back when it
// returns to the text mode (which every way out of the run passes, a
// termination signal included) or when this object goes; after a crash the
// session's signal handler gives it back. While an image is drawn the
// picture follows it about 30 times a second, counted from the image's
// first column; it is always shown whole when
// the image ends, and again when the terminal changes size. The pictures
// are rendered and written on threads of their own (PictureWriter), which
// skips those the terminal had no time for, so the drawing never waits for
// the terminal and the last picture asked for is the one that stays.
class TerminalDisplay : public InteractiveDisplay {
 public:
  // Where the program's keys come from. With standard input redirected
  // they come from there, and the terminal is only read for its Esc,
  // which ends the program as closing a window does; whatever else is
  // typed at it is thrown away, so that the shell never runs it.
  enum class KeysFrom { kTerminal, kStandardInput };

  // input_fd is the terminal's keyboard, output_fd shows the picture; a
  // descriptor named in owned_fd is closed at the end.
  TerminalDisplay(int input_fd, int output_fd, int owned_fd,
                  std::unique_ptr<TerminalPicture> picture,
                  KeysFrom keys_from = KeysFrom::kTerminal,
                  std::unique_ptr<TerminalTrace> trace = nullptr);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void TakeEvents() override { ReadWaitingBytes(); }
  void WaitForEvents() override;
  bool EventsEnded() override { return input_ended_; }

  bool OpenGraphicsMode() override;
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override;
  // The player's state goes in the terminal's title, beside the image number.
  void PlayStateChanged(const PlayState& state) override;

  // With keys from standard input the terminal only gives its Esc.
  KeyboardController* keyboard() override {
    return keys_from_ == KeysFrom::kTerminal ? &keyboard_ : nullptr;
  }
  // With keys from standard input: the terminal's Esc ends that input.
  std::function<bool()> WhileWaiting() override;
  // Gives the terminal back; fails when it could not be taken over.
  Result<void> Close() override;

  // Between the columns of a paced image: wakes for a key, a resize or a
  // request to stop, and shows a column not shown yet when its turn comes.
  void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) override;

  // Gives the terminal back as it was found; later calls do nothing.
  void Restore();

  // Until every picture asked for has been written or skipped.
  void WaitUntilShown();

 private:
  enum class Ending { kFollowing, kImageEnded };
  void Show(const ScreenState& screen, Ending ending = Ending::kFollowing, std::string prefix = {},
            bool afresh = false);
  void ShowAgainIfResized();
  void ShowAfresh();
  std::int64_t NextFollowMs() const;
  void ReadWaitingBytes();
  // Ctrl+C, q and Ctrl+D end many terminal programs but not this one: the
  // first of them typed is answered once, in the terminal's title and never
  // inside the picture, with the key that does (kEscHint).
  void NoteKeyThatDoesNotEnd(const KeyStroke& stroke);
  TerminalSize QuerySize() const;

  int input_fd_;
  int output_fd_;
  int owned_fd_;
  KeysFrom keys_from_;
  std::unique_ptr<TerminalPicture> picture_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<TerminalTrace> trace_;
  std::unique_ptr<PictureWriter> writer_;  // while the terminal is taken over
  TerminalKeyDecoder decoder_;
  bool input_ended_ = false;
  const ScreenState* last_screen_ = nullptr;
  std::int64_t last_shown_ms_ = 0;
  ImageTitle image_title_;
  bool esc_hint_due_ = false;          // the hint is to be put in the title
  bool esc_hint_given_ = false;        // it has been, once and for all
  std::int64_t image_started_ms_ = 0;  // when the first column of this image was drawn
  std::optional<Failure> failure_;     // why the terminal could not be taken over
  bool behind_ = false;                // columns drawn since the picture was last shown
  int images_begun_ = 0;
  bool image_ended_ = false;      // the image on the screen is finished
  std::int32_t last_column_ = 0;  // the last column of the field drawn
};

// The terminal display on the terminal this process runs in: keys from
// standard input when it is a terminal, else from /dev/tty; the picture on
// standard output when it is a terminal, else on /dev/tty (text printed by
// the program then still goes to standard output). Fails when there is no
// terminal that can show a picture.
Result<std::unique_ptr<TerminalDisplay>> OpenTerminalDisplay(
    TerminalDisplay::KeysFrom keys_from = TerminalDisplay::KeysFrom::kTerminal);

// The terminal's entry in the table of displays.
extern const DisplayKind kTerminalDisplay;

}  // namespace ripple
