// temporary, replaced by the generated table
#include "services/font8x16.h"
namespace ripple {
const std::array<Glyph, 256> kFont8x16 = [] {
  std::array<Glyph, 256> f{};
  for (int c = 33; c < 255; ++c) f[c].fill(0x3C);
  return f;
}();
}
