// The console's events as the running program takes them: the break key
// never ends it, closing the console or the session does.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <csignal>
#include <future>
#include <optional>

#include "display/run_control.h"
#include "platform/system/termination_signals.h"

namespace ripple {
namespace {

TEST(ConsoleEvents, CtrlBreakIsTakenAndEndsNothing) {
  const TerminationSignals signals;
  EXPECT_TRUE(NoteConsoleEvent(CTRL_BREAK_EVENT));
  EXPECT_EQ(TerminationSignals::Pending(), 0);
  EXPECT_EQ(::WaitForSingleObject(TerminationSignals::WakeEvent(), 0), WAIT_TIMEOUT);
  EXPECT_NO_THROW(ThrowIfTerminationPending());
}

TEST(ConsoleEvents, CtrlCIsLeftToTheBreakKeysHandler) {
  const TerminationSignals signals;
  EXPECT_FALSE(NoteConsoleEvent(CTRL_C_EVENT));
  EXPECT_EQ(TerminationSignals::Pending(), 0);
}

// A close, log-off or shutdown asks the run to end, and its handler
// returns once the run is over: here, once the object is gone.
TEST(ConsoleEvents, ClosingTheConsoleOrTheSessionEndsTheRun) {
  for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    std::optional<TerminationSignals> signals;
    signals.emplace();
    std::future<int> handled =
        std::async(std::launch::async, [event] { return NoteConsoleEvent(event); });
    ASSERT_EQ(::WaitForSingleObject(TerminationSignals::WakeEvent(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(TerminationSignals::Pending(), SIGTERM);
    try {
      ThrowIfTerminationPending();
      ADD_FAILURE() << "no request to end";
    } catch (const StopRequested& stop) {
      EXPECT_EQ(stop.signal_number, SIGTERM);
    }
    EXPECT_EQ(handled.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "the handler returned before the run was over";
    signals.reset();
    EXPECT_TRUE(handled.get());
  }
}

}  // namespace
}  // namespace ripple
