#include "app/version_text.h"

#include "app/displays.h"
#include "platform/pictures/png_writer.h"

namespace ripple {

namespace {

// The build refuses any long double but the x87 80-bit format, and every
// statement of the wave display rounds through it.
constexpr std::string_view kArithmetic = "x87 extended";

}  // namespace

std::string VersionText(std::string_view version) {
  std::string text = "ripple " + std::string(version) + "\n";
  text += "arithmetic: " + std::string(kArithmetic) + "\n";
  for (const DisplayKind* kind : BuiltDisplays()) {
    if (kind->library_version != nullptr) text += kind->library_version() + "\n";
  }
  text += PngLibraryVersion() + "\n";
  return text;
}

}  // namespace ripple
