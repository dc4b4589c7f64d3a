#include "platform/system/termination_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

#include "display/run_control.h"

namespace ripple {

namespace {

// How long a close, log-off or shutdown handler waits for the run to end:
// a little under the five seconds the system gives it.
constexpr DWORD kCloseGraceMs = 4500;

std::atomic<int> pending_signal{0};
HANDLE wake_event = nullptr;
HANDLE finished_event = nullptr;
std::atomic<void (*)()> urgent_restore{nullptr};

}  // namespace

BOOL WINAPI NoteConsoleEvent(DWORD event) {
  int signal_number = 0;
  switch (event) {
    case CTRL_BREAK_EVENT:
      // The break key never ends the program: the system's own break
      // checking is off while it runs.
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal_number = SIGTERM;
      break;
    default:
      return FALSE;  // Ctrl+C: the break key's handler
  }
  int none = 0;
  if (!pending_signal.compare_exchange_strong(none, signal_number)) {
    // Asked again while the first request is being carried out.
    if (auto* restore = urgent_restore.load(); restore != nullptr) restore();
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
  ::SetEvent(wake_event);
  ::WaitForSingleObject(finished_event, kCloseGraceMs);
  return TRUE;
}

TerminationSignals::TerminationSignals() {
  pending_signal = 0;
  // Made once and kept: a handler of an earlier object may still hold them.
  if (wake_event == nullptr) wake_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (finished_event == nullptr) finished_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::ResetEvent(wake_event);
  ::ResetEvent(finished_event);
  ::SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
  ::SetConsoleCtrlHandler(NoteConsoleEvent, FALSE);
  // A handler that waits for the run lets the system end the process now.
  ::SetEvent(finished_event);
  // The request has been carried out by now; the caller holds its signal.
  pending_signal = 0;
}

int TerminationSignals::Pending() {
  return pending_signal.load();
}

void* TerminationSignals::WakeEvent() {
  return wake_event;
}

void SetUrgentRestore(void (*restore)()) {
  urgent_restore = restore;
}

void ThrowIfTerminationPending() {
  if (const int signal_number = pending_signal.load(); signal_number != 0) {
    throw StopRequested{signal_number, std::nullopt};
  }
}

void EndBySignal(int signal_number, int exit_status) {
  const bool console_event = signal_number == SIGTERM || signal_number == SIGINT;
  ::ExitProcess(console_event ? static_cast<UINT>(STATUS_CONTROL_C_EXIT)
                              : static_cast<UINT>(exit_status));
}

}  // namespace ripple
