/*
 * Turns the text of an environment variable into a thread count, or hands back the caller's
 * default.
 */
#include "services/worker_threads.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace ripple {

unsigned WorkerThreads(unsigned by_default) {
  const char* setting = std::getenv("RIPPLE_THREADS");
  if (setting == nullptr) return by_default;
  const std::string_view text(setting);
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  // "4x", "-1" or an overflow gives the default; "0" counts.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return by_default;
  return threads;
}

}  // namespace ripple
