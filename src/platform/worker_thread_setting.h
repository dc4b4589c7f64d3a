#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>

#include "services/worker_threads.h"

namespace ripple {

// RIPPLE_THREADS from the environment (see ReadWorkerThreads): nothing
// when it is unset or not a whole number. The platform reads it and hands
// it to the core through PlatformLinks, and to its own picture encoders.
inline std::optional<unsigned> WorkerThreadSetting() {
  const char* text = std::getenv("RIPPLE_THREADS");
  return ReadWorkerThreads(text != nullptr ? std::optional<std::string_view>(text) : std::nullopt);
}

}  // namespace ripple
