// What the names of a recording's files tell: the numbered pictures, and
// the temporary files ReplacedFile makes (".TARGET.PID.N.part"). The same
// on every system.
#include <charconv>

#include "platform/pictures/record_place.h"

namespace ripple {

namespace {

constexpr std::string_view kPartSuffix = ".part";

// A whole number of digits only.
std::optional<long> Digits(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

bool IsNumberedPicture(std::string_view name) {
  constexpr std::string_view kPng = ".png";
  if (name.size() <= kPng.size() || !name.ends_with(kPng)) return false;
  return Digits(name.substr(0, name.size() - kPng.size())).has_value();
}

std::optional<TemporaryOwner> ParseTemporaryName(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kPartSuffix)) return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(kPartSuffix.size());
  const auto count_dot = name.rfind('.');
  if (count_dot == std::string_view::npos || !Digits(name.substr(count_dot + 1))) {
    return std::nullopt;
  }
  name = name.substr(0, count_dot);
  const auto pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const auto pid = Digits(name.substr(pid_dot + 1));
  if (!pid) return std::nullopt;
  return TemporaryOwner{std::string(name.substr(0, pid_dot)), *pid};
}

}  // namespace ripple
