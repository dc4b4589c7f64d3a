#pragma once

// Emscripten 3.1.6 ships a libc++ from before std::bit_cast; its clang has
// the builtin the library function is made of, so the web build gets the
// same function through this header, put in front of every source file.
#include <version>

#ifndef __cpp_lib_bit_cast
#include <type_traits>

namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
