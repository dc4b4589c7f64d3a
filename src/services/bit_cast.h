#pragma once

#include <cstring>
#include <type_traits>

namespace ripple {

// The bits of a value read as another type of the same size: std::bit_cast,
// which the C++ library of the web build (emscripten 3.1.6) does not have
// yet.
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "the two types differ in size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                "only the bits of a trivially copyable type can be read as another");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace ripple
