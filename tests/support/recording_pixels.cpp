/*
 * Compares two recordings by their decoded pixels and returns the first difference as text, an
 * empty string meaning there is none. The entry point at the end picks the comparison from what
 * the two paths are. Folders must agree in their file names before any content is read, and their
 * PNG pairs then go through the same routine as two single PNG files. GIF frames are compared by
 * the colours they resolve to, not by their indices.
 */
#include "recording_pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "decoded_gif.h"
#include "reference_images.h"

namespace ripple::testing {

namespace {

namespace fs = std::filesystem;

// At least six digits, so 0x3f gives "#00003f"; the marker 0xff000000 from Shown gives eight and
// cannot be mistaken for a real colour.
std::string Hex(std::uint32_t rgb) {
  char text[12];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb));
  return text;
}

std::string PixelAt(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A file that cannot be opened gives nothing, which is not equal to the empty vector of an empty
// file.
std::optional<std::vector<char>> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::string PngDifference(const fs::path& one, const fs::path& other) {
  const auto a = ReadRgbPng(one.string());
  if (!a) return one.string() + ": not a PNG file that can be read";
  const auto b = ReadRgbPng(other.string());
  if (!b) return other.string() + ": not a PNG file that can be read";
  const std::string name = one.filename().string();
  // Sizes must match first, since the loops below use one picture's bounds to index both.
  if (a->width != b->width || a->height != b->height) {
    return name + ": " + std::to_string(a->width) + "x" + std::to_string(a->height) + " against " +
           std::to_string(b->width) + "x" + std::to_string(b->height);
  }
  for (int y = 0; y < a->height; ++y) {
    for (int x = 0; x < a->width; ++x) {
      if (a->At(x, y) != b->At(x, y)) {
        return name + ": " + PixelAt(x, y) + " is " + Hex(a->At(x, y)) + " against " +
               Hex(b->At(x, y));
      }
    }
  }
  return {};
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; set_difference needs sorted input, and sorting also keeps the
  // first reported difference the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FolderDifference(const fs::path& one, const fs::path& other) {
  const std::vector<std::string> a = Names(one);
  const std::vector<std::string> b = Names(other);
  std::vector<std::string> only;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
  if (!only.empty()) return only.front() + ": only in " + one.string();
  // The vector is still empty here, as the first check would have returned, so it can be reused
  // for the other direction.
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only));
  if (!only.empty()) return only.front() + ": only in " + other.string();
  // Both name lists are equal by now, so walking one covers both folders.
  for (const std::string& name : a) {
    if (fs::path(name).extension() == ".png") {
      if (std::string found = PngDifference(one / name, other / name); !found.empty()) return found;
    } else if (Bytes(one / name) != Bytes(other / name)) {
      return name + ": not the same bytes";
    }
  }
  return {};
}

// The colour a frame shows at (x, y), through its own colour table.
std::uint32_t Shown(const ShownFrame& frame, int width, int x, int y) {
  const std::size_t index = frame.indices[static_cast<std::size_t>(y) * width + x];
  // With a table of 12 bytes, index 3 ends at byte 11 and passes, while index 4 would need byte 14
  // and gets the marker instead.
  if (3 * index + 2 >= frame.palette_rgb.size()) return 0xff000000u;  // no such colour
  const std::uint8_t* rgb = &frame.palette_rgb[3 * index];
  return (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
}

std::string GifDifference(const fs::path& one, const fs::path& other) {
  const auto a = DecodeGif(one.string());
  if (!a) return one.string() + ": not a GIF file that can be read";
  const auto b = DecodeGif(other.string());
  if (!b) return other.string() + ": not a GIF file that can be read";
  if (a->width != b->width || a->height != b->height) return "the screens differ in size";
  if (a->loops_for_ever != b->loops_for_ever) return "one loops for ever, the other does not";
  // Equal counts are needed before the loop, which indexes both lists with the same k.
  if (a->frames.size() != b->frames.size()) {
    return std::to_string(a->frames.size()) + " frames against " + std::to_string(b->frames.size());
  }
  for (std::size_t k = 0; k < a->frames.size(); ++k) {
    const ShownFrame& fa = a->frames[k];
    const ShownFrame& fb = b->frames[k];
    const std::string frame = "frame " + std::to_string(k);
    // Disposal and the stored rectangle are left out of the comparison, so two files may divide
    // their frames differently and still match.
    if (fa.delay_cs != fb.delay_cs) {
      return frame + ": shown for " + std::to_string(fa.delay_cs) + " against " +
             std::to_string(fb.delay_cs) + " hundredths of a second";
    }
    for (int y = 0; y < a->height; ++y) {
      for (int x = 0; x < a->width; ++x) {
        // Each side goes through its own palette: index 0 in one file matches index 3 in another
        // whose four-colour table is reversed.
        const std::uint32_t ca = Shown(fa, a->width, x, y);
        const std::uint32_t cb = Shown(fb, b->width, x, y);
        if (ca != cb)
          return frame + ": " + PixelAt(x, y) + " is " + Hex(ca) + " against " + Hex(cb);
      }
    }
  }
  return {};
}

}  // namespace

std::string RecordingPixelDifference(const std::string& one, const std::string& other) {
  // With an error code, is_directory returns false for a missing path instead of throwing, so the
  // decoders below report it as unreadable.
  std::error_code error;
  const bool folders = fs::is_directory(one, error) && fs::is_directory(other, error);
  if (folders) return FolderDifference(one, other);
  if (fs::is_directory(one, error) || fs::is_directory(other, error)) {
    return "a folder and a file: " + one + ", " + other;
  }
  if (fs::path(one).extension() == ".png" && fs::path(other).extension() == ".png") {
    return PngDifference(one, other);
  }
  // Whatever is left is treated as GIF, including a .png paired with some other extension.
  return GifDifference(one, other);
}

}  // namespace ripple::testing
