#pragma once

namespace ripple {

struct DisplayState;
struct FieldSample;
struct SceneConstants;

// The distance of a pixel from the source, as the frame loop forms it: the
// product dy * dy first, dx^2 added, the root taken with extended
// intermediates and stored as a double.
double DistanceToSource(double dy, double dx2);

// The wave at distance r from the source for the current image: amplitude,
// phase, and the two components FieldSin and FieldCos.
void ComputeFieldSample(DisplayState& display, double r);

// The steps of ComputeFieldSample, in its order, for the tables that hold
// their results. The distance terms (r, t, n, frac, and X and Amplitude)
// depend only on r; X is written only where the near-source rule runs.
void ComputeDistanceTerms(const SceneConstants& scene, double r, FieldSample& field);
// The amplitude rule's test: at or within half a wavelength of the source
// the near-source cap runs and stores X. The tables follow the literal
// field only while both ask this one question.
bool TakesNearRule(const SceneConstants& scene, double r);
// The phase w of a pixel from its frac.
double PhaseAt(const SceneConstants& scene, double frame_phase, double frac);
// FieldSin and FieldCos from the phase and the amplitude.
double FieldSinAt(double w, double amplitude);
double FieldCosAt(double w, double amplitude);
// The first step of the shading from the phase and the amplitude: the
// single nearest -FieldCosAt(w, amplitude) once that is stored as a double.
// A double cosine settles it, without the extended one, whenever its value
// lies well clear of the midpoints between two singles.
float ShadeStartAt(double w, double amplitude);
// The same with elementary::CosineEstimate(w) worked out already, as a run
// of phases has them from elementary::CosineEstimates.
float ShadeStartAt(double w, double amplitude, double cosine_estimate);

}  // namespace ripple
