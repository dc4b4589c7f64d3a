#include "display/spread.h"

#include <algorithm>
#include <cfenv>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "services/worker_threads.h"

namespace ripple {

namespace {

constexpr std::size_t kMaxThreads = 8;
// Below this many items a part costs less than starting its thread.
constexpr std::size_t kSmallestPart = 2048;

}  // namespace

void SpreadOverThreads(std::size_t count,
                       const std::function<void(std::size_t first, std::size_t last)>& work) {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers = WorkerThreads(processors - 1);
  const std::size_t parts =
      std::clamp<std::size_t>(std::min(helpers + 1, count / kSmallestPart), 1, kMaxThreads);
  if (parts == 1) {
    work(0, count);
    return;
  }
  std::fenv_t environment;
  std::fegetenv(&environment);
  std::vector<std::exception_ptr> failures(parts);
  const auto run_part = [&](std::size_t part) {
    try {
      work(count * part / parts, count * (part + 1) / parts);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t part = 1;
  for (; part < parts; ++part) {
    try {
      threads.emplace_back([&, part] {
        std::fesetenv(&environment);
        run_part(part);
      });
    } catch (const std::system_error&) {
      break;  // the caller takes over the parts left
    }
  }
  run_part(0);
  for (std::size_t rest = part; rest < parts; ++rest) run_part(rest);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace ripple
