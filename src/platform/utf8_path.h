#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ripple {

// The program keeps its paths as UTF-8 strings, as the command line gives
// them. std::filesystem reads a narrow string in the system's own encoding,
// which on Windows is not UTF-8 (MinGW's takes each byte for a character of
// its own), so paths go to and from it as UTF-8 explicitly.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace ripple
