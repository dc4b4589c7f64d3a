// Whether two recordings show the same pictures, whatever their
// compressors made of them: builds that may compress with different
// libraries are compared so (tools/bootstrap), and the same build run
// twice byte for byte.
//
//   same_pixels FOLDER FOLDER       two folders of PNG pictures
//   same_pixels FILE.png FILE.png   two pictures
//   same_pixels FILE.gif FILE.gif   two animated GIFs
//
// Exit 0 when they show the same, 1 with the first difference on standard
// error when they do not, 2 on a bad command line.

#include <cstdio>
#include <string>

#include "recording_pixels.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: same_pixels FOLDER FOLDER | FILE.png FILE.png | FILE.gif FILE.gif\n");
    return 2;
  }
  const std::string difference = ripple::testing::RecordingPixelDifference(argv[1], argv[2]);
  if (difference.empty()) return 0;
  std::fprintf(stderr, "same_pixels: %s\n", difference.c_str());
  return 1;
}
