#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "services/runtime_error.h"

namespace ripple {

// The runtime error a call ends with, or nothing (and a test failure) when
// it returns.
inline std::optional<ErrorCode> ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return error.code();
  }
  ADD_FAILURE() << "no runtime error";
  return std::nullopt;
}

}  // namespace ripple
