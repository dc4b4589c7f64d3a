#include "reference_images.h"

#include "display/captions.h"

namespace ripple::testing {

std::string ReferenceFolder() {
  return RIPPLE_REFERENCE_DIR;
}

bool InCaptionTextCells(int x, int y) {
  // The captions' text: the first row to column 19, the second to 35, the
  // third to 37.
  constexpr int kLastColumn[kCaptionRowCount] = {19, 35, 37};
  const int row = y / 16 + 1;
  const int column = x / 8 + 1;
  if (column < kCaptionColumn || row < kFirstCaptionRow) return false;
  if (row >= kFirstCaptionRow + kCaptionRowCount) return false;
  return column <= kLastColumn[row - kFirstCaptionRow];
}

}  // namespace ripple::testing
