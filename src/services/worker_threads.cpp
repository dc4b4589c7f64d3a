/*
 * Reads the user's thread setting from its text, then settles on it or the default, capping both.
 */
#include "services/worker_threads.h"

#include <algorithm>
#include <charconv>

namespace ripple {

std::optional<unsigned> ReadWorkerThreads(std::optional<std::string_view> setting) {
  if (!setting || setting->empty()) return std::nullopt;
  const std::string_view text = *setting;
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  // The whole text must be digits: "8x" stops at the x, and "-1" or "+4" stops at once, as
  // from_chars takes no sign for an unsigned number.
  if (end != text.data() + text.size()) return std::nullopt;
  // Digits beyond what a number holds are a large number all the same.
  if (error == std::errc::result_out_of_range) return kMostWorkerThreads;
  if (error != std::errc()) return std::nullopt;
  return std::min(threads, kMostWorkerThreads);
}

unsigned WorkerThreads(std::optional<unsigned> setting, unsigned by_default) {
  return std::min(setting.value_or(by_default), kMostWorkerThreads);
}

}  // namespace ripple
