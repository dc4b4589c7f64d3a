#pragma once

#include "services/keyboard.h"

namespace ripple {

// SIGTERM, SIGHUP, SIGQUIT and every other signal sent from outside whose
// default action ends a process (SIGUSR1, SIGALRM, the real-time signals,
// ...) end it cleanly: the handler only notes the signal (and wakes any wait through a
// pipe), the next look at the keyboard throws StopRequested, the run puts
// the screen and the settings back and finishes a recording, and main then
// ends the process by the same signal with its default action, so the
// parent sees what it asked for. A second such signal while the first is
// being handled ends the process at once, after the urgent restore (if one
// is set) has given back what it can.
//
// One object for the life of the run; the destructor puts back the
// dispositions the signals had.
class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The signal that arrived, 0 while none has.
  static int Pending();

  // Becomes readable once a signal has arrived, so that a wait with poll(2)
  // wakes for it; -1 while no object is installed.
  static int WakeFd();
};

// What a second termination signal runs before the process ends: only
// async-signal-safe calls. Null for nothing; one at a time.
void SetUrgentRestore(void (*restore)());

// Throws StopRequested when a termination signal has arrived.
void ThrowIfTerminationPending();

// Ends the process by the signal with its default action; where that
// action does not end a process, by exit_status.
[[noreturn]] void EndBySignal(int signal_number, int exit_status);

// Any key source, also answering termination signals: every look at the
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
