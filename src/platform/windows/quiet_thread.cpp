/*
 * Starts standard threads and lowers the calling thread's priority.
 */
#include "platform/system/quiet_thread.h"

#include <windows.h>

#include <utility>

namespace ripple {

// Join or detach the result before it is destroyed, or std::terminate runs.
std::thread StartQuietThread(std::function<void()> run) {
  return std::thread(std::move(run));
}

bool QuietThreadsGetToRun() {
  return true;
}

// Nothing here raises it again.
void GiveWayToTheDrawing() {
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace ripple
