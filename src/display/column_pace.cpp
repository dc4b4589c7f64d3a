#include "display/column_pace.h"

#include <chrono>

namespace ripple {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

std::int64_t ColumnPace::ColumnsAllowed(std::int64_t now_us) const {
  if (now_us < start_us_) return 1;
  // Split so that a run of any length stays clear of overflow.
  const std::int64_t elapsed = now_us - start_us_;
  const std::int64_t whole_seconds = elapsed / kMicrosecondsPerSecond;
  const std::int64_t rest_us = elapsed % kMicrosecondsPerSecond;
  return whole_seconds * columns_per_second_ +
         rest_us * columns_per_second_ / kMicrosecondsPerSecond + 1;
}

std::int64_t ColumnPace::NextColumnDue(std::int32_t column) const {
  // The first microsecond at which ColumnsAllowed counts the next column.
  const std::int64_t scaled = (std::int64_t{column} + 1) * kMicrosecondsPerSecond;
  return start_us_ + (scaled + columns_per_second_ - 1) / columns_per_second_;
}

std::int64_t SteadyClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PacedPresenter::ColumnDrawn(const ScreenState& screen, std::int32_t column) {
  if (column == 0) pace_.StartImage(wait_.NowUs());
  shown_.ColumnDrawn(screen, column);
  const std::int64_t due = pace_.NextColumnDue(column);
  // A key that has come, or an input that has ended, is for the poll to
  // find now; a request to stop surfaces from the key source itself.
  while (!keys_.KeyAvailable() && !keys_.InputEnded()) {
    if (wait_.NowUs() >= due) return;
    wait_.WaitUntil(screen, due);
  }
}

}  // namespace ripple
