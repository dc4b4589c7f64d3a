#include "app/version_text.h"

#include "app/displays.h"
#include "platform/pictures/image_data_deflate.h"
#include "platform/pictures/png_writer.h"
#include "services/numeric.h"

namespace ripple {

std::string VersionText(std::string_view version) {
  std::string text = "ripple " + std::string(version) + "\n";
  // The arithmetic decides the last places of the field's values, so a
  // bug report should say which one drew the pictures.
  text += "arithmetic: " + std::string(NumericsName()) + "\n";
  for (const DisplayKind* kind : BuiltDisplays()) {
    if (kind->library_version != nullptr) text += kind->library_version() + "\n";
  }
  text += PngLibraryVersion() + "\n";
  text += DeflateLibraryVersion() + "\n";
  return text;
}

}  // namespace ripple
