#pragma once

#include <stdexcept>
#include <string>

namespace ripple {

// The three ways a service refuses its arguments. The numbers are the ones
// the original runtime reported, and users recognise them.
enum class ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kDivisionByZero = 11,
};

// Ends the program: it unwinds to the top level, which restores the screen
// and reports the message with its number on standard error.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorCode code);

  ErrorCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }

 private:
  ErrorCode code_;
};

// "Appel de fonction interdit", "Dépassement de capacité", "Division par zéro".
const char* ErrorMessage(ErrorCode code);

// The one-line report, e.g. "ripple: Dépassement de capacité (erreur 6)".
std::string ErrorReport(const RuntimeError& error);

[[noreturn]] void Fail(ErrorCode code);

}  // namespace ripple
