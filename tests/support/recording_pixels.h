#pragma once

#include <string>

namespace ripple::testing {

// Whether two recordings show the same pictures, whatever bytes their
// compressors chose: two folders of PNG files (the same names, each pair
// decoded to the same size and colours, any other file the same bytes), two
// PNG files, or two animated GIFs (the same screen, loop, frames, delays and
// colours shown). Empty when they do; otherwise the first difference, in
// one line.
std::string RecordingPixelDifference(const std::string& one, const std::string& other);

}  // namespace ripple::testing
