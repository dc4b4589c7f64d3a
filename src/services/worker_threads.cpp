#include "services/worker_threads.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace ripple {

unsigned WorkerThreads(unsigned by_default) {
  const char* setting = std::getenv("RIPPLE_THREADS");
  if (setting == nullptr) return std::min(by_default, kMostWorkerThreads);
  const std::string_view text(setting);
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (text.empty() || end != text.data() + text.size())
    return std::min(by_default, kMostWorkerThreads);
  // Digits beyond what a number holds are a large number all the same.
  if (error == std::errc::result_out_of_range) return kMostWorkerThreads;
  if (error != std::errc()) return std::min(by_default, kMostWorkerThreads);
  return std::min(threads, kMostWorkerThreads);
}

}  // namespace ripple
