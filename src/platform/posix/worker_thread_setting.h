#pragma once

#include <optional>

namespace ripple {

// RIPPLE_THREADS from the environment (see ReadWorkerThreads):
// nothing when it is unset or not a whole number.
std::optional<unsigned> WorkerThreadSetting();

}  // namespace ripple
