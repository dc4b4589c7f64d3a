#pragma once

#include <string>
#include <string_view>

namespace ripple {

// What --version prints: the program's version, the arithmetic the images
// are computed in, and the version of each library the program runs with
// (the displays' and libpng's), as found at run time where the library
// tells it. Everything --version says is put together here.
std::string VersionText(std::string_view version);

}  // namespace ripple
