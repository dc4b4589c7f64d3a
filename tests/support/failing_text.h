#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "input/key_script.h"

namespace ripple {

// A script's text that gives its first bytes and then cannot be read any
// more, as a file on a failing disk does.
class FailingText : public ScriptText {
 public:
  static constexpr const char* kMessage = "--keys-file: keys: Input/output error";

  explicit FailingText(std::string first) : first_(std::move(first)) {}
  Result<std::size_t> Read(char* into, std::size_t size) override {
    if (first_.empty()) return Failure{kMessage, EIO};
    const std::size_t count = first_.copy(into, size);
    first_.erase(0, count);
    return count;
  }

 private:
  std::string first_;
};

}  // namespace ripple
