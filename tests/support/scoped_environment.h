#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ripple::testing {

// One environment variable set (or, with a null value, unset) for a
// test's scope, and put back as it was at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    Set(name, value);
  }
  ~ScopedEnvironment() { Set(name_.c_str(), before_ ? before_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Windows' C library sets a variable with _putenv_s, and an empty value
  // removes it there.
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
#endif
  }

  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace ripple::testing
