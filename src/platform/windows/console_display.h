#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/column_pace.h"
#include "input/keyboard_controller.h"
#include "platform/display.h"
#include "platform/image_title.h"
#include "platform/terminal/block_picture.h"
#include "platform/terminal/terminal_layout.h"
#include "platform/windows/console_keys.h"
#include "services/presenter.h"

namespace ripple {

// The terminal display on Windows: the picture and the keys in the console
// window the program runs in. The console is taken over when the program
// selects the graphics mode and given back, its modes and code pages as
// they were, when it returns to the text mode or this object goes. The
// picture is the program's own block picture in 24-bit colour, written
// through the console's virtual-terminal mode on the alternate screen,
// about 30 times a second while an image is drawn and whole when it ends
// or the console changes size; where the glyphs would be too small the
// caption rows are console text under it. The keys are the console's key
// events: Ctrl+C is an ordinary key there, Ctrl+Break is dropped, and
// closing the console ends the run (termination_signals.h).
class ConsoleDisplay : public InteractiveDisplay {
 public:
  // Where the program's keys come from, as for the terminal on POSIX: with
  // standard input redirected they come from there, and the console is
  // only read for its Esc.
  enum class KeysFrom { kConsole, kStandardInput };

  // The console of this process, found through CONIN$ and CONOUT$ even
  // when standard input and output are redirected. Fails when there is
  // none or it has no virtual-terminal mode (before Windows 10).
  static Result<std::unique_ptr<ConsoleDisplay>> Open(KeysFrom keys_from);
  ~ConsoleDisplay() override;
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  void TakeEvents() override;
  void WaitForEvents() override;
  bool EventsEnded() override { return input_ended_; }

  bool OpenGraphicsMode() override;
  void ColumnDrawn(const ScreenState& screen, std::int32_t column) override;
  void ImageEnded(const ScreenState& screen) override;
  void RestoreTextMode(const ScreenState& screen) override;
  void PlayStateChanged(const PlayState& state) override;

  // With keys from standard input the console only gives its Esc.
  KeyboardController* keyboard() override {
    return keys_from_ == KeysFrom::kConsole ? &keyboard_ : nullptr;
  }
  // With keys from standard input: the console's Esc ends that input.
  std::function<bool()> WhileWaiting() override;
  Result<void> Close() override;

  void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) override;

  // Gives the console back as it was found; later calls do nothing.
  void Restore();

 private:
  ConsoleDisplay(void* input, void* output, KeysFrom keys_from)
      : input_(input), output_(output), keys_from_(keys_from) {}

  void Show(const ScreenState& screen, std::string prefix = {});
  std::string Render(const ScreenState& screen, const TerminalSize& size);
  TerminalSize QuerySize() const;
  void Write(std::string_view bytes);
  // Waits for an input record, a request to end or the time; true when
  // the console's input woke it.
  bool Wait(std::int64_t until_ms);

  void* input_;
  void* output_;
  KeysFrom keys_from_;
  bool taken_ = false;
  bool input_ended_ = false;
  bool resized_ = false;
  unsigned long saved_input_mode_ = 0;
  unsigned long saved_output_mode_ = 0;
  unsigned saved_output_code_page_ = 0;
  ConsoleKeyReader reader_;
  BlockPicture blocks_{BlockPicture::Colours::kDirect};
  std::optional<PictureLayout> last_layout_;
  TerminalSize last_size_;
  const ScreenState* last_screen_ = nullptr;
  std::int64_t last_shown_ms_ = 0;
  std::int64_t image_started_ms_ = 0;
  bool behind_ = false;
  ImageTitle image_title_;
  std::optional<Failure> failure_;
};

// The terminal's entry in the table of displays.
extern const DisplayKind kTerminalDisplay;

}  // namespace ripple
