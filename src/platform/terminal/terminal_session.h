#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/system/console_streams.h"
#include "services/result.h"

namespace ripple {

// The terminal taken over for the picture: raw input (no echo, no line
// editing, no signals from the keyboard, so Ctrl+C arrives as character 3),
// the alternate screen, the cursor hidden. It is put back exactly as it was
// (its termios, the main screen, the cursor, the colours) by Restore and by
// the destructor, which every way out of the program reaches, a request to
// end by SIGTERM, SIGHUP, SIGQUIT or any other signal from outside included
// (it unwinds). A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS,
// SIGTRAP) gives it back from a signal handler,
// which then lets the signal end the process. One session at a time.
//
// Job control: SIGTSTP gives the terminal back as Restore does and stops
// the process; SIGCONT takes it again (raw mode, alternate screen) and
// asks for a redraw through wake_fd, as a change of size does.
//
// Giving the terminal back never waits on it: a terminal that has stopped
// reading (a hung connection) gets what fits at once and a short grace, so
// that the program can still end when it is asked to.
class TerminalSession {
 public:
  // What becomes of bytes typed at the terminal that nobody has read when
  // it is given back. A terminal whose keys the program does not read
  // would otherwise hand them to the shell as a command.
  enum class UnreadInput { kLeave, kDiscard };
  // Whether giving the terminal back also puts back the Linux console's
  // own palette (console_palette.h), which the pictures set: on a stop
  // as well as at the end, since the shell's text is in those colours.
  enum class Palette { kLeave, kReset };

  // Takes the terminal whose keys come from input_fd and whose screen is
  // output_fd (often the same device). Fails when its settings cannot be
  // read or changed or a session is already open.
  static Result<std::unique_ptr<TerminalSession>> Begin(int input_fd, int output_fd,
                                                        UnreadInput unread = UnreadInput::kLeave,
                                                        Palette palette = Palette::kLeave);
  ~TerminalSession();

  // Returns once the process's job is the terminal's foreground job. A job
  // started in the background stops (SIGTTOU, as a terminal program that
  // touches its terminal does) until it is brought to the foreground; where
  // it cannot stop (SIGTTOU ignored, or no shell left to continue it), it
  // fails, saying so.
  static Result<void> WaitForForeground(int fd);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts the terminal back; later calls do nothing.
  void Restore();

  // True once after each change of the terminal's size (SIGWINCH) and
  // each return from a stop (SIGCONT); drains wake_fd.
  bool TakeResize();
  // Whether TakeResize would say yes, without a system call.
  bool ResizePending() const;

  // Whether a stop has given the terminal back and it is not taken again
  // yet; any thread may ask.
  static bool Suspended();

  // Becomes readable when the size changes, so that a wait on the keyboard
  // with poll(2) also wakes for a redraw. Drained by TakeResize.
  int wake_fd() const { return wake_read_fd_; }

  // Writes all of the bytes, going on after interrupted or partial writes.
  // False once the terminal has gone away.
  bool Write(std::string_view bytes);

  // The bytes that give the screen back: colours reset, the alternate
  // screen cleared (a terminal that grew meanwhile may copy some of its
  // lines onto the main screen, as tmux does), cursor shown, main screen,
  // the title saved at the start put back (terminal_title.h).
  static constexpr std::string_view kLeaveSequence = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l\x1b[23;2t";
  static constexpr std::string_view kEnterSequence = "\x1b[22;2t\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";

 private:
  TerminalSession(int output_fd, int wake_read_fd)
      : output_(output_fd), wake_read_fd_(wake_read_fd) {}

  DescriptorOutput output_;
  int wake_read_fd_;
  bool restored_ = false;
};

}  // namespace ripple
