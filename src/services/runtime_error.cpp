/*
 * Gives each error code its French message, wraps it in the exception the services throw through
 * Fail, and formats the one-line report.
 */
#include "services/runtime_error.h"

namespace ripple {

const char* ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::kIllegalFunctionCall:
      return "Appel de fonction interdit";
    case ErrorCode::kOverflow:
      return "Dépassement de capacité";
    case ErrorCode::kDivisionByZero:
      return "Division par zéro";
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "Erreur";
}

RuntimeError::RuntimeError(ErrorCode code) : std::runtime_error(ErrorMessage(code)), code_(code) {}

std::string ErrorReport(const RuntimeError& error) {
  return std::string("ripple: ") + error.what() + " (erreur " + std::to_string(error.number()) +
         ")";
}

void Fail(ErrorCode code) {
  throw RuntimeError(code);
}

}  // namespace ripple
