#include "display/field.h"

#include <cmath>

#include "display/display_state.h"
#include "display/shading.h"
#include "services/numeric.h"

namespace ripple {

double DistanceToSource(double dy, double dx2) {
  return RoundToDouble(SquareRoot(static_cast<Extended>(dy) * dy + dx2));
}

void ComputeDistanceTerms(const SceneConstants& scene, double r, FieldSample& f) {
  f.r = r;
  f.t = RoundToDouble(static_cast<Extended>(r) / scene.wavelength);
  f.n = RoundToInt16(f.t);
  f.frac = RoundToDouble(static_cast<Extended>(f.t) - f.n);
  // Beyond half a wavelength the amplitude falls as 1/r; inside, a smooth
  // cap that meets it at r = 16 with the same value and slope. The square
  // is the general power function, as the original computed it.
  if (!TakesNearRule(scene, r)) {
    f.amplitude = RoundToDouble(static_cast<Extended>(scene.wavelength) / (Extended{2.0} * r));
  } else {
    f.x = RoundToDouble(static_cast<Extended>(f.t) * Extended{2.0});
    f.amplitude = RoundToDouble(Extended{2.0} / (Pow(f.x, 2.0) + Extended{1.0}));
  }
}

bool TakesNearRule(const SceneConstants& scene, double r) {
  return !(static_cast<Extended>(r) > static_cast<Extended>(scene.wavelength) / Extended{2.0});
}

double PhaseAt(const SceneConstants& scene, double frame_phase, double frac) {
  return RoundToDouble(Extended{2.0} * scene.pi * frac - frame_phase);
}

double FieldSinAt(double w, double amplitude) {
  return RoundToDouble(Sin(w) * amplitude);
}

double FieldCosAt(double w, double amplitude) {
  return RoundToDouble(Cos(w) * amplitude);
}

// The library's double cosine is within one unit in the last place and the
// product adds half of one; FieldCos itself is the extended product stored
// as a double, half a unit more. Anything within 2^-44 of the value, some
// two hundred units, is kept apart from a midpoint: the value and the
// estimate then round to the same single.
float ShadeStartAt(double w, double amplitude) {
  const double estimate = -(std::cos(w) * amplitude);
  const double size = std::fabs(estimate);
  if (size >= 0x1p-120 && size <= 0x1p120) {
    const float nearest = static_cast<float>(estimate);
    const double below = 0.5 * (static_cast<double>(nearest) + std::nextafter(nearest, -HUGE_VALF));
    const double above = 0.5 * (static_cast<double>(nearest) + std::nextafter(nearest, HUGE_VALF));
    const double margin = size * 0x1p-44;
    if (estimate - below > margin && above - estimate > margin) return nearest;
  }
  return ShadeStart(FieldCosAt(w, amplitude));
}

void ComputeFieldSample(DisplayState& display, double r) {
  FieldSample& f = display.field;
  ComputeDistanceTerms(display.scene, r, f);
  f.w = PhaseAt(display.scene, display.frame_phase, f.frac);
  f.field_sin = FieldSinAt(f.w, f.amplitude);
  f.field_cos = FieldCosAt(f.w, f.amplitude);
}

}  // namespace ripple
