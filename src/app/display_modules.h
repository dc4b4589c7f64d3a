#pragma once

#include <string_view>

#include "platform/display.h"
#include "services/result.h"

namespace ripple {

// The DisplayKind of a display built as a module (FILE, "ripple_window.so"),
// loaded on first use from the program's own folder (a build folder) or from
// the installed module folder next to it (RIPPLE_MODULE_FOLDER, relative to
// the program's folder), and kept loaded to the end. Fails with the loader's
// reason when a module is there but does not load, and with the name of
// PACKAGE, the package that installs it, when neither place holds it.
Result<const DisplayKind*> LoadDisplayModule(std::string_view file, std::string_view package);

// The entry of the table for a display built as a module: DESCRIPTION's name,
// help and reports, opening by loading FILE (installed by PACKAGE) first. A
// module that does not load is a display that does not open, with the reason.
template <const DisplayKind& Description, const char* File, const char* Package>
constexpr DisplayKind ModuleDisplay() {
  return WithOpening(
      Description,
      [](const DisplayRequest& request) -> Result<std::unique_ptr<Display>> {
        auto kind = LoadDisplayModule(File, Package);
        if (!kind) return kind.failure();
        return (*kind)->open(request);
      },
      []() -> std::string {
        auto kind = LoadDisplayModule(File, Package);
        if (!kind)
          return std::string(Description.name) + ": not loaded (" + kind.failure().message + ")";
        if ((*kind)->library_version == nullptr) return std::string(Description.name);
        return (*kind)->library_version();
      });
}

}  // namespace ripple
