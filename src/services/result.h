#pragma once

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ripple {

// Why something asked of the machine did not happen: the one line the
// report shows, and the errno of the system call that refused, when one
// did, for callers that act on the cause. Callers decide by `cause`, never
// by the text.
struct Failure {
  std::string message;
  int cause = 0;  // an errno value; 0 when no system call gave one
};

// "what: strerror(errno)", with errno kept as the cause. Read errno before
// anything else can change it.
inline Failure FailureFromErrno(const std::string& what, int error_number = errno) {
  return Failure{what + ": " + std::strerror(error_number), error_number};
}

// The value a call gives, or why it could not give it. Every platform
// function that can fail returns one.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only when !ok().
  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// A call that gives nothing but can fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

inline Result<void> Success() {
  return {};
}

namespace result_detail {

template <typename T>
T TakeValue(Result<T>& result) {
  return std::move(result.value());
}
inline void TakeValue(Result<void>&) {}

}  // namespace result_detail

}  // namespace ripple

// The value of a call that gives a Result, or else its failure returned at
// once from the function TRY is written in, which must itself give a
// Result: `auto file = TRY(KeyScriptFile::Open(path));`, `TRY(Write(...));`.
// The failure goes up as it was made, so its message is built once, where
// the failure happened. (A statement expression, which every compiler the
// program is built with takes.)
#define TRY(expression)                                  \
  __extension__({                                        \
    auto try_result_ = (expression);                     \
    if (!try_result_.ok()) return try_result_.failure(); \
    ::ripple::result_detail::TakeValue(try_result_);     \
  })
