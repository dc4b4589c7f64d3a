/*
 * Turns a steady-clock deadline into the relative timeout of a single ppoll, without waiting again
 * after an early wake.
 */
#include "platform/posix/poll_until.h"

#include <poll.h>

#include <ctime>
#include <vector>

#include "display/column_pace.h"

namespace ripple {

void PollUntil(const int* fds, int count, std::int64_t deadline_us, bool* readable) {
  std::vector<pollfd> waits(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) waits[static_cast<std::size_t>(k)] = pollfd{fds[k], POLLIN, 0};
  const std::int64_t left_us = deadline_us - SteadyClockUs();
  // A deadline already past leaves the timeout zero, so ppoll returns at once; 1500000 us left
  // becomes 1 s and 500000000 ns.
  timespec timeout{};
  if (left_us > 0) {
    timeout.tv_sec = static_cast<time_t>(left_us / 1000000);
    timeout.tv_nsec = static_cast<long>(left_us % 1000000 * 1000);
  }
  const int ready = ::ppoll(waits.data(), waits.size(), &timeout, nullptr);
  // When a signal cuts the wait short, ready is -1 and every flag is false.
  for (int k = 0; readable != nullptr && k < count; ++k) {
    readable[k] = ready > 0 && (waits[static_cast<std::size_t>(k)].revents & POLLIN) != 0;
  }
}

}  // namespace ripple
