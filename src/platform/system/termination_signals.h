#pragma once

#include "services/keyboard.h"

namespace ripple {

// The requests from outside to end the program, each ending it cleanly.
//
// On POSIX they are SIGTERM, SIGHUP, SIGQUIT and every other signal sent
// from outside whose default action ends a process (SIGUSR1, SIGALRM, the
// real-time signals, ...). On Windows they are the console's: the console
// window closed, the user logging off, the system shutting down; neither
// Ctrl+C nor Ctrl+Break is one of them, as the break key never ends the
// program (process_settings.h).
//
// The handler (on Windows the console's, on a thread of its own) only
// notes the request and wakes any wait, the next look at the keyboard
// throws StopRequested, the run puts the screen and the settings back and
// finishes a recording, and main then ends the process by EndBySignal, so
// the parent sees what it asked for. The system ends the process when a
// Windows close, log-off or shutdown handler returns, so that handler
// waits (a few seconds at most, as the system allows) until this object
// is gone, which is once the run is over. A second request while the
// first is being handled ends the process at once, after the urgent
// restore (if one is set) has given back what it can.
//
// One object for the life of the run; the destructor puts back what the
// signals did before.
class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The signal that arrived, 0 while none has. On Windows the request as a
  // signal number of the C library: SIGTERM.
  static int Pending();

#ifdef _WIN32
  // An event that is set once a request has arrived, so that a wait wakes
  // for it; null while no object is installed.
  static void* WakeEvent();
#else
  // Becomes readable once a signal has arrived, so that a wait with poll(2)
  // wakes for it; -1 while no object is installed.
  static int WakeFd();
#endif
};

// What a second request runs before the process ends: on POSIX only
// async-signal-safe calls. Null for nothing; one at a time.
void SetUrgentRestore(void (*restore)());

#ifdef _WIN32
// The console's handler that the object installs, which the system calls
// on a thread of its own with the event (CTRL_BREAK_EVENT, ...): TRUE when
// it has taken the event, FALSE to leave it to the next handler. A close,
// log-off or shutdown event returns once the run is over.
int __stdcall NoteConsoleEvent(unsigned long event);
#endif

// Throws StopRequested when a request to end has arrived.
void ThrowIfTerminationPending();

// Ends the process by the signal with its default action; where that
// action does not end a process, by exit_status. On Windows a console
// event's request ends it as a console event ends a process
// (STATUS_CONTROL_C_EXIT, which a shell shows as ^C), any other signal by
// exit_status.
[[noreturn]] void EndBySignal(int signal_number, int exit_status);

// Any key source, also answering requests to end: every look at the
// keyboard (one after each column drawn, and each wait) first checks for
// one.
class SignalWatchingKeys : public KeySource {
 public:
  explicit SignalWatchingKeys(KeySource& keys) : keys_(keys) {}

  bool KeyAvailable() override {
    ThrowIfTerminationPending();
    return keys_.KeyAvailable();
  }
  KeyPair ReadKey() override { return keys_.ReadKey(); }
  bool InputEnded() override {
    ThrowIfTerminationPending();
    return keys_.InputEnded();
  }
  void WaitForKey() override {
    ThrowIfTerminationPending();
    keys_.WaitForKey();
    ThrowIfTerminationPending();
  }

 private:
  KeySource& keys_;
};

}  // namespace ripple
