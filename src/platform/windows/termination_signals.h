#pragma once

#include "services/keyboard.h"

namespace ripple {

// The console's requests to end the program: Ctrl+Break, the console
// window closed, the user logging off, the system shutting down. Each ends
// it cleanly: the console's handler (on a thread of its own) only notes the
// request and sets the wake event, the next look at the keyboard throws
// StopRequested, the run puts the screen and the console back and finishes
// a recording, and main then ends the process with the status of a process
// that a console event ended (EndBySignal). The system ends the process
// when a close, log-off or shutdown handler returns, so that handler waits
// (a few seconds at most, as the system allows) until this object is gone,
// which is once the run is over. A second request while the first is
// being carried out ends the process at once, after the urgent restore (if
// one is set) has given back what it can. Ctrl+C is not one of them: it
// is the break key (process_settings.h).
//
// One object for the life of the run.
class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The request that arrived as a signal number of the C library (SIGBREAK
  // for Ctrl+Break, SIGTERM for the others), 0 while none has.
  static int Pending();

  // An event that is set once a request has arrived, so that a wait wakes
  // for it; null while no object is installed.
  static void* WakeEvent();
};

// What a second request runs before the process ends. Null for nothing;
// one at a time.
void SetUrgentRestore(void (*restore)());

// Throws StopRequested when a request to end has arrived.
void ThrowIfTerminationPending();

// Ends the process as a console event ends one (STATUS_CONTROL_C_EXIT,
// which a shell shows as ^C); `exit_status` is for signals that have no
// such meaning.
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
