/*
 * Hands RIPPLE_THREADS to ReadWorkerThreads, keeping unset (nullopt) apart from set but empty (an
 * empty view).
 */
#include "platform/posix/worker_thread_setting.h"

#include <cstdlib>
#include <string_view>

#include "services/worker_threads.h"

namespace ripple {

std::optional<unsigned> WorkerThreadSetting() {
  const char* text = std::getenv("RIPPLE_THREADS");
  return ReadWorkerThreads(text != nullptr ? std::optional<std::string_view>(text) : std::nullopt);
}

}  // namespace ripple
