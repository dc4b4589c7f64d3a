#include "display/field.h"

#include <cmath>
#include <cstdint>

#include "display/display_state.h"
#include "display/shading.h"
#include "services/bit_cast.h"
#include "services/elementary.h"
#include "services/numeric.h"

namespace ripple {

namespace {

// The neighbours of a finite non-zero single, from its bits.
float NextSingleUp(float value) {
  const auto bits = BitCast<std::uint32_t>(value);
  return BitCast<float>(value > 0.0f ? bits + 1 : bits - 1);
}

float NextSingleDown(float value) {
  const auto bits = BitCast<std::uint32_t>(value);
  return BitCast<float>(value > 0.0f ? bits - 1 : bits + 1);
}

// r / Wavelength rounded to double. Where the wavelength is a power of two
// (32 here) and r is not too small or too large for it, the quotient of a
// double is a double itself: r times the reciprocal, exactly, which spares
// the extended division of every distance.
double DistanceInWavelengths(const SceneConstants& scene, double r) {
  const auto wavelength = BitCast<std::uint64_t>(scene.wavelength);
  const auto exponent = static_cast<std::int64_t>(wavelength >> 52);  // the sign bit too
  const bool power_of_two = (wavelength & ((std::uint64_t{1} << 52) - 1)) == 0 &&
                            exponent >= 1023 - 100 && exponent <= 1023 + 100;
  const double size = std::fabs(r);
  if (power_of_two && (size == 0.0 || (size >= 0x1p-900 && size <= 0x1p900))) {
    return r * BitCast<double>(static_cast<std::uint64_t>(2046 - exponent) << 52);
  }
  return RoundToDouble(static_cast<Extended>(r) / scene.wavelength);
}

}  // namespace

double DistanceToSource(double dy, double dx2) {
  return RoundToDouble(SquareRoot(static_cast<Extended>(dy) * dy + dx2));
}

void ComputeDistanceTerms(const SceneConstants& scene, double r, FieldSample& f) {
  f.r = r;
  f.t = DistanceInWavelengths(scene, r);
  f.n = RoundDoubleToInt16(f.t);
  // T less its nearest whole number is a double itself (the two are within
  // a factor of two of each other, or N is 0), so the double difference is
  // the extended one.
  f.frac = f.t - static_cast<double>(f.n);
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

// The estimate of the cosine is within 2^-48 of itself and 2^-96 of the
// true one, its product with the amplitude adds half a unit of the last
// place, and FieldCos itself is the cosine rounded to 64 bits, times the
// amplitude rounded to 64 and then to 53 bits: together well inside 2^-44
// of the value and 2^-90 of the amplitude. An estimate further than that
// from every midpoint between two singles rounds to the same single as
// the value itself; only the others need the extended cosine.
float ShadeStartAt(double w, double amplitude) {
  return ShadeStartAt(w, amplitude, elementary::CosineEstimate(w));
}

float ShadeStartAt(double w, double amplitude, double cosine_estimate) {
  const double estimate = -(cosine_estimate * amplitude);
  const double size = std::fabs(estimate);
  if (size >= 0x1p-120 && size <= 0x1p120) {
    const float nearest = static_cast<float>(estimate);
    const double below = 0.5 * (static_cast<double>(nearest) + NextSingleDown(nearest));
    const double above = 0.5 * (static_cast<double>(nearest) + NextSingleUp(nearest));
    const double margin = size * 0x1p-44 + std::fabs(amplitude) * 0x1p-90;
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
