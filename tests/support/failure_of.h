#pragma once

#include <optional>
#include <string>

#include "services/result.h"

namespace ripple {

// The message a call failed with, or nothing when it succeeded: what a test
// compares, so that a failure expected and not had (or the other way round)
// shows its message.
template <typename T>
std::optional<std::string> FailureOf(const Result<T>& result) {
  if (result) return std::nullopt;
  return result.failure().message;
}

}  // namespace ripple
